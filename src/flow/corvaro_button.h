#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/scene/world_local.h"

class ClickAnimation;
class PanelUsername;

// A shortcut button whose action is picked by its type. It adds OnClick to the
// ClickAnimation on the same element, which gives the press feedback, runs the action and
// plays the click sound.
class CorvaroButton : public engine::Component {
 public:
  enum class ButtonType { Leaderboard = 0, Shop = 1, Rate = 2, MainMenu = 3, Country = 4 };

  engine::Ref<ClickAnimation> clickAnimation;
  ButtonType type = ButtonType::MainMenu;

  // The username panel found by the first country button press; looked up again once gone.
  static engine::WorldInstance<PanelUsername> panelUsername;

  // Runs the action of `type`; a type outside the enumeration throws std::out_of_range.
  void OnClick();

  static void OpenLeaderboard();
  static void OpenShop();
  static void Rate();

  void on_start() override;
};
