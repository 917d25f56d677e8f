#pragma once

#include "ads/full_screen_ad.h"
#include "platform/ads/ad_types.h"

// The rewarded-video placement. The reward of a completed video is the ads manager's to give.
class RewardVideoAd : public FullScreenAd {
 public:
  RewardVideoAd() : FullScreenAd("Rewarded_Android") {}

  void OnShowComplete(engine::AdShowCompletion) {}

 protected:
  const char* ClassName() const override { return "RewardVideoAd"; }
  const char* ReloadMethod() const override { return "LoadVideo"; }
};
