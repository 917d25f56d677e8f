#include "flow/main_menu.h"

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"

engine::Ref<MainMenu> MainMenu::mainMenu;

int MainMenu::LevelNumber() {
  engine::World* world = engine::World::current();
  return world ? world->settings().get_int(LevelNumberPrefString, 0) : 0;
}

void MainMenu::LevelNumber(int value) {
  engine::World* world = engine::World::current();
  if (!world) {
    engine::Log::error("MainMenu: no running world; the level number was not stored");
    return;
  }
  world->settings().set_int(LevelNumberPrefString, value);
  world->settings().flush();
}

int MainMenu::LevelSceneIndex(int levelNumber) {
  // A corrupted negative number still lands on a level scene, never on the menu.
  const int cycle = levelNumber % LevelSceneCount;
  return (cycle < 0 ? cycle + LevelSceneCount : cycle) + 1;
}

void MainMenu::on_create() {
  mainMenu = this;
}
