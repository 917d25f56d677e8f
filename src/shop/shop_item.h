#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "flow/click_animation.h"
#include "platform/core/component.h"
#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"
#include "platform/ui/graphic.h"

// One ball skin in the shop's list. Its index is its place among its siblings: the index of
// its picture in GameSettings.BallTextures, of the ball's skin in a level and of the path
// colour. Ownership is stored under "Status-" + the picture's name, so reordering the list
// keeps what was bought.
class ShopItem : public engine::Component {
 public:
  using EmptyEvent = std::function<void()>;
  static constexpr std::string_view PrefString = "Status-";
  static constexpr std::string_view UseText = "USE";
  static constexpr std::string_view UsingText = "USING";

  // Raised after every press on an item, so that every item refreshes.
  static engine::WorldEvent<> BallPurchased;

  bool unlocked = false;   // owned, as read at the last refresh
  bool isCurrent = false;  // the ball in use
  int price = 0;           // coins; 0 (or less) owns the ball from the start
  // The item's press feedback and click sound; its code listener is OnClick.
  engine::Ref<ClickAnimation> clickAnimation;
  engine::Ref<engine::Image> buttonImage;
  engine::Ref<engine::RawImage> ballImage;
  engine::Ref<engine::RichText> statusText;
  engine::Ref<engine::RichText> nameText;
  engine::Ref<engine::RichText> priceText;

  // The ball's index: the item's place among its siblings.
  int Index() const;

  void on_enable() override;
  void on_start() override;
  void on_destroy() override;

 private:
  bool Status() const;
  void Status(bool owned);
  // The name of the ball's picture ("01Classic"); empty, with an error line, without one.
  std::string TextureName() const;
  void UpdateItems();
  void OnClick();
  // Makes OnClick the listener that code adds to clickAnimation.
  void InstallPress();

  engine::MulticastEvent<>::Token purchaseSubscription_ = 0;
};
