#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "ads/ad_reward_type.h"
#include "ads/banner_ad.h"
#include "ads/interstitial_ad.h"
#include "ads/reward_video_ad.h"
#include "platform/ads/ad_listeners.h"
#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"

// How a shown placement ended, as the ad service reports it.
using ShowCompletionState = engine::AdShowCompletion;

// The game's one point of contact with the ad service. On its first frame it hands the
// stored consent answer to the service and initialises it; once initialised it loads the
// banner, the interstitial and the rewarded video, routes the service's notifications to the
// placement they concern, and turns a rewarded video watched to its end into RewardGiven.
class AdsManager : public engine::Component,
                   public engine::AdInitializationListener,
                   public engine::AdLoadListener,
                   public engine::AdShowListener {
 public:
  using RewardCallback = std::function<void(AdRewardType)>;

  // The rewarded video's placement identifier as the game ships it.
  static constexpr std::string_view RewardedVideoId = "Rewarded_Android";

  // The live manager; a later-created manager takes over.
  static engine::WorldInstance<AdsManager> adsManager;
  // Every completed rewarded video, to every subscriber; each picks out its own type.
  static engine::WorldEvent<AdRewardType> RewardGiven;

  std::string gameId;
  bool testMode = true;
  BannerAd banner;
  InterstitialAd interstitial;
  RewardVideoAd video;
  AdRewardType currentRewardType = AdRewardType::FreeCoins;

  // Records the reward of the next completed rewarded video; shows nothing by itself.
  void ShowRewardVideo(AdRewardType rewardType);
  void LoadBanner() { banner.Load(); }
  void LoadInterstitial() { interstitial.Load(); }
  void LoadVideo() { video.Load(); }

  // Seconds before the next attempt after `failuresBefore` failures in a row (and this one):
  // 1, 2, 4 ... up to 64.
  static float RetryDelay(int failuresBefore);

  void OnInitializationComplete() override;
  // Logged, and initialisation is asked for again after RetryDelay.
  void OnInitializationFailed(engine::AdError error, std::string_view message) override;
  void OnPlacementLoaded(std::string_view placementId) override;
  void OnPlacementFailedToLoad(std::string_view placementId, engine::AdError error,
                               std::string_view message) override;
  void OnPlacementShowFailure(std::string_view placementId, engine::AdError error,
                              std::string_view message) override;
  void OnPlacementShowStart(std::string_view placementId) override;
  void OnPlacementShowClick(std::string_view placementId) override;
  // Only the rewarded video, watched to its end, grants currentRewardType (which is kept for
  // the next video); a reward that completes with nobody subscribed is lost.
  void OnPlacementShowComplete(std::string_view placementId, ShowCompletionState state) override;

  void on_create() override;
  void on_start() override;
  // The development buttons "Interstitial" and "Video".
  void on_debug_gui() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  void Initialize();

  int failedInitializations_ = 0;  // in a row
};
