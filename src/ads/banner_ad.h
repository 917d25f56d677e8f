#pragma once

#include <string>
#include <string_view>

#include "platform/ads/ad_listeners.h"
#include "platform/ads/ad_types.h"

// The banner placement. It talks to the ad service through callbacks of its own and shows
// itself as soon as it has loaded; nothing hides it.
class BannerAd : public engine::AdListener {
 public:
  // The strip at the bottom of the screen, as a share of its height, that the screens keep
  // clear for the banner: the test network's banner and a phone's standard banner fit in it.
  static constexpr float ReservedShare = 1.0f / 12;

  std::string adID = "Banner_Android";
  engine::BannerPosition bannerPosition = engine::BannerPosition::BottomCenter;
  bool loaded = false;  // a banner has loaded (false again after a load error)
  bool shown = false;   // the banner is on screen

  const std::string& ID() const { return adID; }
  engine::BannerPosition BannerPosition() const { return bannerPosition; }

  // Sets the service's banner position, then loads the banner.
  void Load();
  void Show();

  void OnBannerLoaded();
  // No new load is asked for: the game runs on without a banner.
  void OnBannerError(std::string_view message);
  void OnFailedToShow(engine::AdError error, std::string_view message);
  void OnBannerClicked() {}
  void OnBannerShown() { shown = true; }
  void OnBannerHidden() { shown = false; }
};
