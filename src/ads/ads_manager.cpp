#include "ads/ads_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ad_service.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/ui/debug_gui.h"
#include "profile/game_settings.h"

engine::Ref<AdsManager> AdsManager::adsManager;
engine::MulticastEvent<AdRewardType> AdsManager::RewardGiven;

namespace {
constexpr int kLongestRetryExponent = 6;  // 64 s
}  // namespace

float AdsManager::RetryDelay(int failuresBefore) {
  return std::exp2(static_cast<float>(std::clamp(failuresBefore, 0, kLongestRetryExponent)));
}

void AdsManager::on_create() {
  adsManager = this;
}

void AdsManager::on_start() {
  // The answer stored now is what the service gets; one given later counts from the next run.
  world().ads().set_metadata("gdpr", "consent", GameSettings::GDPRON() ? "true" : "false");
  Initialize();
}

void AdsManager::Initialize() {
  world().ads().initialize(gameId, testMode, *this);
}

const engine::MethodTable* AdsManager::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<AdsManager>({
      {"Initialize", &AdsManager::Initialize},
      {"LoadBanner", &AdsManager::LoadBanner},
      {"LoadInterstitial", &AdsManager::LoadInterstitial},
      {"LoadVideo", &AdsManager::LoadVideo},
  });
  return &table;
}

void AdsManager::ShowRewardVideo(AdRewardType rewardType) {
  currentRewardType = rewardType;
}

void AdsManager::OnInitializationComplete() {
  failedInitializations_ = 0;
  engine::Log::info("Ad service initialisation complete.");
  banner.Load();
  interstitial.Load();
  video.Load();
}

void AdsManager::OnInitializationFailed(engine::AdError, std::string_view) {
  // Asking again at once would ask every frame while the service is down.
  const float delay = RetryDelay(failedInitializations_++);
  engine::Log::error("Ad service initialisation failed; trying again in " +
                     std::to_string(static_cast<int>(delay)) + " s.");
  invoke("Initialize", delay);
}

// The service's notifications go to the first placement, in the order listed, whose
// identifier is the one reported (exact text); one that matches none is dropped.

void AdsManager::OnPlacementLoaded(std::string_view placementId) {
  if (placementId == interstitial.ID())
    interstitial.OnAdLoaded();
  else if (placementId == video.ID())
    video.OnAdLoaded();
}

void AdsManager::OnPlacementFailedToLoad(std::string_view placementId, engine::AdError error,
                                         std::string_view message) {
  if (placementId == interstitial.ID())
    interstitial.OnFailedToLoad(error, message);
  else if (placementId == video.ID())
    video.OnFailedToLoad(error, message);
}

void AdsManager::OnPlacementShowFailure(std::string_view placementId, engine::AdError error,
                                        std::string_view message) {
  if (placementId == banner.ID())
    banner.OnFailedToShow(error, message);
  else if (placementId == interstitial.ID())
    interstitial.OnFailedToShow(error, message);
  else if (placementId == video.ID())
    video.OnFailedToShow(error, message);
}

void AdsManager::OnPlacementShowStart(std::string_view placementId) {
  if (placementId == interstitial.ID())
    interstitial.OnShowStart();
  else if (placementId == video.ID())
    video.OnShowStart();
}

void AdsManager::OnPlacementShowClick(std::string_view placementId) {
  if (placementId == interstitial.ID())
    interstitial.OnShowClick();
  else if (placementId == video.ID())
    video.OnShowClick();
}

void AdsManager::OnPlacementShowComplete(std::string_view placementId, ShowCompletionState state) {
  if (placementId != video.ID()) return;
  video.OnShowComplete(state);
  if (state != ShowCompletionState::Completed) return;
  if (RewardGiven.has_subscribers()) RewardGiven.raise(currentRewardType);
}

void AdsManager::on_debug_gui() {
  const engine::Screen& screen = world().screen();
  const engine::Vec2 size(screen.width / 5.0f, screen.height / 20.0f);
  engine::DebugGui& gui = world().debug_overlay();
  // In the bottom-left corner, on the banner's strip: every screen keeps that corner free of
  // its controls and titles (the shop's list ends above it, the cards and panels stand
  // higher), whatever the window's shape, since the screen keeps its own shape inside it.
  gui.begin_area({0, screen.height * (1 - BannerAd::ReservedShare) - 2 * size.y});
  if (gui.button("Interstitial", size)) interstitial.Show();
  if (gui.button("Video", size)) video.Show();
}
