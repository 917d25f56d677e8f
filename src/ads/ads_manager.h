#pragma once

#include <functional>
#include <string_view>

#include "ads/ad_reward_type.h"
#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"

// How a shown placement ended, as the ad network reports it.
enum class ShowCompletionState { Completed, Skipped, Unknown };

// The game's one point of contact with the ad network. Screens record the reward they offer
// with ShowRewardVideo; a rewarded video watched to its end raises RewardGiven with it.
class AdsManager : public engine::Component {
 public:
  using RewardCallback = std::function<void(AdRewardType)>;

  static constexpr std::string_view RewardedVideoId = "Rewarded_Android";

  // The live manager; a later-created manager takes over.
  static engine::Ref<AdsManager> adsManager;
  // Every completed rewarded video, to every subscriber; each picks out its own type.
  static engine::MulticastEvent<AdRewardType> RewardGiven;

  AdRewardType currentRewardType = AdRewardType::FreeCoins;

  // Records the reward of the next completed rewarded video; shows nothing by itself.
  void ShowRewardVideo(AdRewardType rewardType);

  // The ad network's show-complete notification. Only the rewarded video, watched to its end,
  // grants currentRewardType (which is kept for the next video); a reward that completes with
  // nobody subscribed is lost.
  void OnPlacementShowComplete(std::string_view placementId, ShowCompletionState state);

  void on_create() override;
};
