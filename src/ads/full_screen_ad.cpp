/*
 * Sends load and show requests for one placement to the ad service with the live ads manager as
 * listener. The manager matches the reported identifier and calls the handlers here. After a
 * failed load it is also the manager that runs the method named by ReloadMethod, which leads back
 * to Load.
 */
#include "ads/full_screen_ad.h"

#include "ads/ads_manager.h"
#include "platform/ads/ad_service.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"

void FullScreenAd::Load() {
  AdsManager* ads = AdsManager::adsManager.get();
  if (!ads) return engine::Log::error(std::string(ClassName()) + ": no ads manager to load with");
  ads->world().ads().load(adID, *ads);
}

void FullScreenAd::Show() {
  AdsManager* ads = AdsManager::adsManager.get();
  if (!ads) return engine::Log::error(std::string(ClassName()) + ": no ads manager to show with");
  ads->world().ads().show(adID, *ads);
}

void FullScreenAd::OnAdLoaded() {
  loaded = true;
  // Ends the run of failures, so the next failed load waits 1 s again.
  failedLoads_ = 0;
  engine::Log::info(std::string(ClassName()) + " loaded.");
}

// The delay uses the count before it grows: the first failure waits 1 s, the fourth 8 s.
void FullScreenAd::OnFailedToLoad(engine::AdError error, std::string_view message) {
  engine::Log::error(std::string(ClassName()) + " failed to load. " +
                     std::string(engine::ad_error_name(error)) + " - " + std::string(message));
  loaded = false;
  // With the service down an immediate retry would ask again every frame: wait longer and
  // longer, but never give up.
  if (AdsManager* ads = AdsManager::adsManager.get())
    ads->invoke(ReloadMethod(), AdsManager::RetryDelay(failedLoads_++));
}

void FullScreenAd::OnFailedToShow(engine::AdError error, std::string_view message) {
  engine::Log::error(std::string(ClassName()) + " failed to show. " +
                     std::string(engine::ad_error_name(error)) + " - " + std::string(message));
}
