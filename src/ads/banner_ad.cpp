/*
 * Asks the current world's ad service for a banner and shows it from the load callback, so one
 * Load call is enough to bring it on screen. The service's answers come back through lambdas that
 * hold a bare this, hence the while_alive around each. With no current world, Load and Show log an
 * error and do nothing.
 */
#include "ads/banner_ad.h"

#include "platform/ads/ad_service.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace {

engine::AdService* ad_service() {
  engine::World* world = engine::World::current();
  if (!world) engine::Log::error("BannerAd: no world to reach the ad service through");
  return world ? &world->ads() : nullptr;
}

}  // namespace

void BannerAd::Load() {
  engine::AdService* service = ad_service();
  if (!service) return;
  service->set_banner_position(bannerPosition);
  service->load_banner(adID,
                       {while_alive([this] { OnBannerLoaded(); }),
                        while_alive([this](std::string_view message) { OnBannerError(message); })});
}

void BannerAd::Show() {
  engine::AdService* service = ad_service();
  if (!service) return;
  service->show_banner(
      adID, {while_alive([this] { OnBannerClicked(); }), while_alive([this] { OnBannerShown(); }),
             while_alive([this] { OnBannerHidden(); })});
}

void BannerAd::OnBannerLoaded() {
  loaded = true;
  engine::Log::info("BannerAd loaded.");
  Show();
}

void BannerAd::OnBannerError(std::string_view message) {
  engine::Log::error("BannerAd failed to load. " + std::string(message));
  loaded = false;
}

// Reached through AdsManager::OnPlacementShowFailure, not a callback passed in Show; loaded and
// shown keep their values and no retry follows.
void BannerAd::OnFailedToShow(engine::AdError error, std::string_view message) {
  engine::Log::error("BannerAd failed to show. " + std::string(engine::ad_error_name(error)) +
                     " - " + std::string(message));
}
