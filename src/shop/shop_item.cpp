/*
 * Shows one ball's state in the list and turns a press into a choice, a purchase or a warning. A
 * press is judged by the ownership read at the last refresh. Whatever it changes is stored first,
 * and raising BallPurchased then makes the subscribed items redraw from the stored values. That is
 * how the ball used before loses its USING text when another is chosen.
 */
#include "shop/shop_item.h"

#include <algorithm>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/saturating.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "profile/game_settings.h"
#include "shop/ball_shop.h"

engine::WorldEvent<> ShopItem::BallPurchased;

namespace {

// Null when there are no settings or the index has no picture: with 10 pictures, index 10 gives
// null instead of a read past the end.
engine::TexturePtr BallTexture(int index) {
  if (!GameSettings::gameSettings) return nullptr;
  const auto& textures = GameSettings::gameSettings->BallTextures();
  return index >= 0 && index < static_cast<int>(textures.size()) ? textures[index] : nullptr;
}

}  // namespace

int ShopItem::Index() const {
  return transform().sibling_index();
}

void ShopItem::on_enable() {
  // Subscribed once, and kept while hidden: the items behind the congratulation panel
  // refresh with the purchase too.
  if (purchaseSubscription_ == 0)
    purchaseSubscription_ = BallPurchased.subscribe([this] { UpdateItems(); });
  InstallPress();
}

void ShopItem::on_start() {
  InstallPress();  // again: a builder may hand the widget over after enabling the item
  UpdateItems();
}

void ShopItem::InstallPress() {
  if (!clickAnimation) return;
  clickAnimation->AddListener([this] { OnClick(); });
}

// The subscribed lambda holds this item's address, so it must leave the event before the item is
// gone.
void ShopItem::on_destroy() {
  BallPurchased.unsubscribe(purchaseSubscription_);
  purchaseSubscription_ = 0;
}

std::string ShopItem::TextureName() const {
  const engine::TexturePtr texture = BallTexture(Index());
  if (!texture) {
    engine::Log::error("ShopItem: no ball picture for item " + std::to_string(Index()));
    return {};
  }
  return texture->name;
}

bool ShopItem::Status() const {
  // A free ball needs neither a picture nor a stored entry to count as owned.
  if (price <= 0) return true;
  const std::string name = TextureName();
  return !name.empty() && world().settings().get_int(std::string(PrefString) + name, 0) == 1;
}

void ShopItem::Status(bool owned) {
  const std::string name = TextureName();
  if (name.empty()) return;
  world().settings().set_int(std::string(PrefString) + name, owned ? 1 : 0);
  world().settings().flush();
}

void ShopItem::UpdateItems() {
  const int index = Index();
  if (ballImage) ballImage->texture = BallTexture(index);
  unlocked = Status();
  isCurrent = GameSettings::CurrentBallIndex() == index;
  if (statusText) {
    statusText->game_object().set_active(unlocked);
    statusText->text = std::string(isCurrent ? UsingText : UseText);
    statusText->color = {1, 1, 1, 1};
  }
  // The text's parent is switched, not the text alone, so whatever is grouped with the price goes
  // with it.
  if (priceText && priceText->transform().parent())
    priceText->transform().parent()->game_object().set_active(!unlocked);
  if (buttonImage) {
    BallShop* shop = BallShop::ballShop();
    if (shop)
      buttonImage->sprite = !unlocked   ? shop->LockedSprite()
                            : isCurrent ? shop->BlankSprite()
                                        : shop->UnlockedSprite();
  }
  // A marker for designers: owned " -", in use " x".
  std::string name = TextureName();
  if (unlocked) name += " -";
  if (isCurrent) name += " x";
  game_object().set_name(name);
}

void ShopItem::OnClick() {
  const int index = Index();
  if (unlocked) {
    GameSettings::CurrentBallIndex(index);
  } else if (const int balance = GameSettings::CoinsAmount(); balance < price) {
    // Also a negative balance: it never buys.
    if (BallShop* shop = BallShop::ballShop(); shop && ballImage)
      shop->ShowWarning(*ballImage, price);
  } else if (!TextureName().empty()) {  // a ball with no picture cannot be stored as bought
    // With 600 coins and a price of 500, 100 remain; a balance equal to the price also buys and
    // leaves 0.
    GameSettings::CoinsAmount(engine::saturating_sub(balance, std::max(price, 0)));
    Status(true);
    if (BallShop* shop = BallShop::ballShop(); shop && ballImage) shop->Unlocked(*ballImage);
    GameSettings::CurrentBallIndex(index);
  }
  // Raised last, because the refresh reads back the ownership and the current index set above.
  if (BallPurchased.has_subscribers()) BallPurchased.raise();
}
