/*
 * Creates the run's ads manager and shows a named ad on request. Both functions reach the manager
 * through the static AdsManager::adsManager, which may be empty.
 */
#include "app/level/ads_objects.h"

#include "ads/ads_manager.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace app {
namespace {

// The ad service's identifier of this game.
constexpr const char* kGameId = "ricochet-paint";

}  // namespace

void build_ads_manager(engine::World& world) {
  if (AdsManager::adsManager) return;
  auto& object = world.create_object("Ads Manager");
  auto& ads = object.add_component<AdsManager>();
  ads.gameId = kGameId;
  world.keep_across_loads(object);
}

// False means there is no manager or the ad has not loaded, so ask again later. An unknown name is
// logged and gives true, which ends the asking.
bool show_ad_once_loaded(std::string_view which) {
  AdsManager* ads = AdsManager::adsManager.get();
  if (!ads) return false;
  if (which == "video") {
    if (!ads->video.loaded) return false;
    ads->video.Show();
  } else if (which == "interstitial") {
    if (!ads->interstitial.loaded) return false;
    ads->interstitial.Show();
  } else {
    engine::Log::error("no ad called \"" + std::string(which) + "\" to show");
  }
  return true;
}

}  // namespace app
