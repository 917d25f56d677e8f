#include "ads/ads_manager.h"

engine::Ref<AdsManager> AdsManager::adsManager;
engine::MulticastEvent<AdRewardType> AdsManager::RewardGiven;

void AdsManager::on_create() {
  adsManager = this;
}

void AdsManager::ShowRewardVideo(AdRewardType rewardType) {
  currentRewardType = rewardType;
}

void AdsManager::OnPlacementShowComplete(std::string_view placementId, ShowCompletionState state) {
  if (placementId != RewardedVideoId || state != ShowCompletionState::Completed) return;
  if (RewardGiven.has_subscribers()) RewardGiven.raise(currentRewardType);
}
