#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "support/world_fixture.h"

namespace {

class AdsManagerTest : public testing_support::WorldTest {
 protected:
  AdsManagerTest() : ads(object("Ads").add_component<AdsManager>()) {}
  ~AdsManagerTest() override {
    for (auto token : tokens) AdsManager::RewardGiven.unsubscribe(token);
  }

  std::vector<AdRewardType>& Subscribe() {
    auto& log = received.emplace_back();
    tokens.push_back(
        AdsManager::RewardGiven.subscribe([&log](AdRewardType t) { log.push_back(t); }));
    return log;
  }
  void CompleteVideo(ShowCompletionState state = ShowCompletionState::Completed) {
    ads.OnPlacementShowComplete(AdsManager::RewardedVideoId, state);
  }

  AdsManager& ads;
  std::deque<std::vector<AdRewardType>> received;
  std::vector<engine::MulticastEvent<AdRewardType>::Token> tokens;
};

TEST_F(AdsManagerTest, IsTheSingleInstance) {
  EXPECT_EQ(AdsManager::adsManager.get(), &ads);
}

TEST_F(AdsManagerTest, ACompletedVideoRewardsEverySubscriberWithTheRecordedType) {
  auto& shop = Subscribe();
  auto& hud = Subscribe();
  CompleteVideo();  // nothing recorded yet: free coins
  ads.ShowRewardVideo(AdRewardType::ExtraLife);
  CompleteVideo();
  CompleteVideo();  // the type is kept for the next video
  const std::vector<AdRewardType> expected{AdRewardType::FreeCoins, AdRewardType::ExtraLife,
                                           AdRewardType::ExtraLife};
  EXPECT_EQ(shop, expected);
  EXPECT_EQ(hud, expected);
}

TEST_F(AdsManagerTest, AnUnsubscribedListenerHearsNothing) {
  auto& stays = Subscribe();
  auto& leaves = Subscribe();
  AdsManager::RewardGiven.unsubscribe(tokens.back());
  CompleteVideo();
  EXPECT_EQ(stays.size(), 1u);
  EXPECT_TRUE(leaves.empty());
}

TEST_F(AdsManagerTest, OnlyACompletedRewardedVideoGrants) {
  auto& heard = Subscribe();
  CompleteVideo(ShowCompletionState::Skipped);
  CompleteVideo(ShowCompletionState::Unknown);
  ads.OnPlacementShowComplete("Interstitial_Android", ShowCompletionState::Completed);
  ads.OnPlacementShowComplete("rewarded_android", ShowCompletionState::Completed);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
