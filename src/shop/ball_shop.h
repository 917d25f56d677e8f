#pragma once

#include <vector>

#include "ads/ad_reward_type.h"
#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/render/assets.h"
#include "platform/ui/graphic.h"

class ShopItem;  // shop/shop_item.h

// The ball shop screen: its list, the not-enough-coins warning and the congratulation panel,
// and the free coins a rewarded video grants.
class BallShop : public engine::Component {
 public:
  static constexpr float RaysRotationSpeed = 1;  // degrees per frame
  static constexpr float RaysScaleTime = 0.5f;   // seconds
  static constexpr int FreeCoinsReward = 100;
  // Coins for each skin, in shop order; the first is everyone's from the start.
  static constexpr int SkinPrices[] = {0, 250, 500, 750, 1000, 1500, 2000, 2500, 3000, 5000};

  engine::Ref<engine::GameObject> rays;
  engine::Ref<engine::GameObject> background;
  engine::Ref<engine::GameObject> warningPanel;
  engine::Ref<engine::GameObject> unlockedPanel;
  engine::Ref<engine::RawImage> unlockedImage;
  engine::Ref<engine::RawImage> warningImage;
  engine::Ref<engine::RichText> warningText;
  engine::SpritePtr lockedSprite;
  engine::SpritePtr unlockedSprite;
  engine::SpritePtr blankSprite;
  std::vector<engine::Ref<ShopItem>> shopItems;  // bookkeeping; the items find the shop

  // The settings object's shop; nullptr when there is none.
  static BallShop* ballShop();

  const engine::SpritePtr& LockedSprite() const { return lockedSprite; }
  const engine::SpritePtr& UnlockedSprite() const { return unlockedSprite; }
  const engine::SpritePtr& BlankSprite() const { return blankSprite; }

  void Open();
  void Close();
  // The congratulation panel for a bought ball, in place of the list.
  void Unlocked(const engine::RawImage& rawImage);
  void CloseUnlocked();
  // The warning for a ball that costs more than the balance.
  void ShowWarning(const engine::RawImage& rawImage, int price);
  void CloseWarning();
  // The next completed rewarded video grants the free coins.
  void ShowAd();

  void on_enable() override;
  void on_disable() override;
  void on_update() override;

 private:
  void RewardGiven(AdRewardType type);

  engine::MulticastEvent<AdRewardType>::Token rewardSubscription_ = 0;
};
