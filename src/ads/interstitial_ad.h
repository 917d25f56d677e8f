/*
 * Supplies the interstitial's identifier, log name and reload method to FullScreenAd.
 */
#pragma once

#include "ads/full_screen_ad.h"

// The interstitial placement.
class InterstitialAd : public FullScreenAd {
 public:
  InterstitialAd() : FullScreenAd("Interstitial_Android") {}

 protected:
  const char* ClassName() const override { return "InterstitialAd"; }
  // Must equal the name listed in AdsManager::schedulable_methods.
  const char* ReloadMethod() const override { return "LoadInterstitial"; }
};
