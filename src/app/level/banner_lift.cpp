/*
 * Each frame asks the ads manager whether the banner shows and shifts the camera's lens or the
 * interface element on the same object to match.
 */
#include "app/level/banner_lift.h"

#include "ads/ads_manager.h"
#include "ads/banner_ad.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

namespace {

bool BannerShowing() {
  const AdsManager* ads = AdsManager::adsManager.get();
  return ads && ads->banner.shown;
}

}  // namespace

void BannerLift::on_start() {
  if (auto* rect = game_object().get_component<engine::RectTransform>())
    restingHeight_ = rect->anchored_position.y;
}

void BannerLift::on_update() {
  // A missing manager counts as no banner, so everything returns to rest.
  const float share = BannerShowing() ? BannerAd::ReservedShare : 0.0f;
  if (auto* camera = game_object().get_component<engine::Camera>()) camera->lens_shift.y = share;
  auto* rect = game_object().get_component<engine::RectTransform>();
  if (!rect) return;
  const engine::Transform* parent = transform().parent();
  const auto* parent_rect =
      parent ? parent->game_object().get_component<engine::RectTransform>() : nullptr;
  const float height = parent_rect ? parent_rect->rect_size().y : 0.0f;
  // Computed from the resting height, never from the current one, so lifts don't add up. A share
  // of 0.1 under a parent 1920 high lifts by 192; a parent without a rect gives no lift.
  rect->anchored_position.y = restingHeight_ + height * share;
}
