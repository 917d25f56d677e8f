/*
 * Binds a button's click to one action chosen by its type. on_start adds OnClick to the listeners
 * of the ClickAnimation on the same object, so a click travels from there through the switch to
 * the leaderboard, the shop, the rating, the menu scene or the username panel. The settings object
 * and the shop are looked up at the click, and when one is missing that is logged rather than
 * thrown.
 */
#include "flow/corvaro_button.h"

#include <stdexcept>
#include <string>

#include "flow/click_animation.h"
#include "leaderboard/panel_username.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "shop/ball_shop.h"

engine::WorldInstance<PanelUsername> CorvaroButton::panelUsername;

namespace {

constexpr int kMainMenuScene = 0;

GameSettings* Settings() {
  GameSettings* settings = GameSettings::gameSettings.get();
  if (!settings) engine::Log::error("CorvaroButton: no settings object");
  return settings;
}

// The button's place among its siblings: its country index in a list of country buttons.
int SiblingIndex(const engine::Transform& button) {
  const engine::Transform* parent = button.parent();
  if (!parent) return 0;
  // Children are compared by address: the third child gives 2. A button without a parent gives 0,
  // the same as a first child.
  for (int i = 0; i < parent->child_count(); ++i)
    if (&parent->child(i) == &button) return i;
  return 0;
}

}  // namespace

void CorvaroButton::on_start() {
  if (!clickAnimation) clickAnimation = game_object().get_component<ClickAnimation>();
  if (!clickAnimation) {
    engine::Log::error("CorvaroButton on \"" + game_object().name() + "\" has no ClickAnimation");
    return;
  }
  // The listener holds a Ref instead of a bare this, because event belongs to another component
  // and may still fire once this one is gone.
  engine::Ref<CorvaroButton> self = this;
  clickAnimation->event.add([self] {
    if (self) self->OnClick();
  });
}

void CorvaroButton::OnClick() {
  switch (type) {
    case ButtonType::Leaderboard:
      OpenLeaderboard();
      return;
    case ButtonType::Shop:
      OpenShop();
      return;
    case ButtonType::Rate:
      Rate();
      return;
    case ButtonType::MainMenu:
      // Missing settings or sounds cost only the music; the scene is loaded either way.
      if (GameSettings* settings = Settings(); settings && settings->soundsManager)
        settings->soundsManager->PlayMenuMusic();
      world().load_scene(kMainMenuScene);
      return;
    case ButtonType::Country:
      if (!panelUsername) panelUsername = world().find_component<PanelUsername>();
      if (!panelUsername) {
        engine::Log::error("CorvaroButton: a country button with no username panel loaded");
        return;
      }
      panelUsername->SelectCountry(SiblingIndex(transform()));
      return;
  }
  // Each named type returns above, so only a value cast from outside the enumeration gets here. On
  // a click, ClickAnimation's Dispatch catches the exception and logs it.
  throw std::out_of_range("CorvaroButton: no such button type " +
                          std::to_string(static_cast<int>(type)));
}

void CorvaroButton::OpenLeaderboard() {
  if (GameSettings* settings = Settings()) settings->OpenLeaderboard();
}

void CorvaroButton::OpenShop() {
  if (BallShop* shop = BallShop::ballShop())
    shop->Open();
  else
    engine::Log::error("CorvaroButton: no ball shop to open");
}

void CorvaroButton::Rate() {
  if (GameSettings* settings = Settings()) settings->Rate();
}
