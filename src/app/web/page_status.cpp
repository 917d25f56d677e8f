#include "app/web/page_status.h"

#include <nlohmann/json.hpp>

#include "app/bot/bot_player.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

namespace app {

std::string page_status(engine::World& world) {
  nlohmann::json status;
  status["scene"] = world.active_scene_name();
  status["level"] = MainMenu::LevelNumber();
  status["coins"] = GameSettings::CoinsAmount();
  std::string panel;
  for (const char* name : {"Consent Panel", "Username Panel", "Menu Panel"})
    if (world.find(name)) panel = name;
  status["panel"] = panel;
  status["name"] = GameSettings::DisplayName(GameSettings::Username());
  status["country"] = GameSettings::CountryIndex();
  if (UIPanels* hud = UIPanels::instance.get()) {
    status["score"] = hud->score;
    status["targets"] = remaining_target_count(world);
    status["complete"] = hud->LevelCompleteShowing();
  }
  return status.dump();
}

}  // namespace app
