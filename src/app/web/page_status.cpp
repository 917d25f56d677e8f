#include "app/web/page_status.h"

#include <nlohmann/json.hpp>

#include "app/bot/bot_player.h"
#include "flow/main_menu.h"
#include "flow/panel_ui.h"
#include "flow/ui_panels.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

namespace app {
namespace {

// How far a panel has popped in. The pop-in is on the panel itself (a card) or, for a panel
// stretched over the screen, on the card it holds: that one's scale is the one a press sees.
float pop_in_scale(const engine::GameObject& panel) {
  float scale = panel.transform().local_scale().x;
  if (panel.get_component<PanelUI>()) return scale;
  for (const engine::Transform* child : panel.transform().children())
    if (child->game_object().active_self() && child->game_object().get_component<PanelUI>())
      scale *= child->local_scale().x;
  return scale;
}

}  // namespace

std::string page_status(engine::World& world) {
  nlohmann::json status;
  status["scene"] = world.active_scene_name();
  status["level"] = MainMenu::LevelNumber();
  status["coins"] = GameSettings::CoinsAmount();
  // The panel shown and how far it has popped in: a press lands where a player sees the button
  // only once the scale is 1.
  std::string panel;
  float panel_scale = 0;
  for (const char* name : {"Consent Panel", "Username Panel", "Menu Panel"})
    if (engine::GameObject* shown = world.find(name)) {
      panel = name;
      panel_scale = pop_in_scale(*shown);
    }
  status["panel"] = panel;
  status["panelScale"] = panel_scale;
  status["name"] = GameSettings::DisplayName(GameSettings::Username());
  status["country"] = GameSettings::CountryIndex();
  status["typing"] = world.input().text_input_wanted();  // a text field of the game is focused
  if (UIPanels* hud = UIPanels::instance.get()) {
    status["score"] = hud->score;
    status["targets"] = remaining_target_count(world);
    status["complete"] = hud->LevelCompleteShowing();
  }
  return status.dump();
}

}  // namespace app
