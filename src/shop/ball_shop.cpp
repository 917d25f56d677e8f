/*
 * Runs the ball shop's panels and the offer of free coins for a watched video. ShowAd only asks
 * for the video; the coins are added when the ads manager's RewardGiven signal arrives, to which
 * the shop listens while it is enabled. Unlocked swaps the shop for the unlocked panel, and
 * CloseUnlocked swaps back.
 */
#include "shop/ball_shop.h"

#include <string>

#include "ads/ads_manager.h"
#include "flow/text_format.h"
#include "flow/toast.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "platform/tween/tween.h"
#include "profile/game_settings.h"

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
  if (object) object->set_active(active);
}

// Ball textures are named with a two-character prefix before the name players see.
std::string BallName(const engine::TexturePtr& texture) {
  // "01RED" gives "RED"; a name of two characters or fewer gives an empty text, as does a missing
  // texture.
  if (!texture) return {};
  return texture->name.size() > 2 ? texture->name.substr(2) : std::string();
}

}  // namespace

BallShop* BallShop::ballShop() {
  // Reached through the kept settings object, so the result is null until that object exists and
  // whenever it holds no shop.
  return GameSettings::gameSettings ? GameSettings::gameSettings->ballShop.get() : nullptr;
}

void BallShop::on_enable() {
  rewardSubscription_ =
      AdsManager::RewardGiven.subscribe([this](AdRewardType type) { RewardGiven(type); });
}

void BallShop::on_disable() {
  // The subscribed function captures this object, so it must not outlive the enabled state; a
  // second enable would otherwise also pay each reward twice.
  AdsManager::RewardGiven.unsubscribe(rewardSubscription_);
  rewardSubscription_ = 0;
}

void BallShop::on_update() {
  if (rays) rays->transform().rotate({0, 0, -RaysRotationSpeed});
}

void BallShop::Open() {
  SetActive(background, true);
}

void BallShop::Close() {
  SetActive(background, false);
}

void BallShop::Unlocked(const engine::RawImage& rawImage) {
  SetActive(background, false);
  if (unlockedImage) unlockedImage->texture = rawImage.texture;
  SetActive(unlockedPanel, true);
  // The rays are decoration: without them the panel is already shown and only the growing effect
  // is left out.
  if (!rays) return;
  // Set back to zero each time, since the previous unlock left the rays at full size.
  rays->transform().set_local_scale({0, 0, 0});
  engine::tween_scale(*rays, {1, 1, 1}, RaysScaleTime);
}

void BallShop::CloseUnlocked() {
  SetActive(background, true);
  SetActive(unlockedPanel, false);
}

void BallShop::ShowWarning(const engine::RawImage& rawImage, int price) {
  SetActive(warningPanel, true);
  if (warningText)
    warningText->text =
        FormatText("You need {0} more coins to unlock {1} BALL.",
                   {std::to_string(engine::saturating_sub(price, GameSettings::CoinsAmount())),
                    BallName(rawImage.texture)});
  if (warningImage) warningImage->texture = rawImage.texture;
}

void BallShop::CloseWarning() {
  SetActive(warningPanel, false);
}

void BallShop::ShowAd() {
  if (!AdsManager::adsManager) {
    engine::Log::error("BallShop: no ads manager to offer the free coins");
    return;
  }
  AdsManager::adsManager->ShowRewardVideo(AdRewardType::FreeCoins);
}

void BallShop::RewardGiven(AdRewardType type) {
  // The signal carries a reward type, and rewards of other types must not add coins here.
  if (type != AdRewardType::FreeCoins) return;
  CloseWarning();
  // Saturating, so a balance near the int limit does not wrap to a negative number, which would
  // read back as 0.
  GameSettings::CoinsAmount(engine::saturating_add(GameSettings::CoinsAmount(), FreeCoinsReward));
  world().settings().flush();  // a reward the player watched a video for is never lost
  if (Toast* toast = Toast::toast()) toast->Show("CONGRATS! You got 100 free coins.");
}
