/*
 * Chooses which panel the menu scene shows and keeps the stored level number. on_start launches
 * ShowFirstPanel, which waits out the title and then picks a panel through GoToPanel; the two
 * Close methods make the later switches the same way, and OnPlayButtonPress turns the stored
 * number into a scene to load.
 */
#include "flow/main_menu.h"

#include "leaderboard/panel_username.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/storage/settings_store.h"
#include "profile/game_settings.h"
#include "profile/stored_count.h"

engine::Ref<MainMenu> MainMenu::mainMenu;

int MainMenu::LevelNumber() {
  engine::World* world = engine::World::current();
  return world ? ReadStoredCount(world->settings(), LevelNumberPrefString) : 0;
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
  // The remainder takes the sign of the dividend: -1 % 51 is -1, which becomes 50 and then scene
  // 51. Level number 50 also gives scene 51, and 51 gives scene 1.
  return (cycle < 0 ? cycle + LevelSceneCount : cycle) + 1;
}

void MainMenu::on_create() {
  mainMenu = this;
}

void MainMenu::on_start() {
  start_routine(ShowFirstPanel());
}

engine::Routine MainMenu::ShowFirstPanel() {
  co_await engine::wait_seconds(TitleSeconds);
  if (!GameSettings::GDPR_SET())
    GoToPanel(GDPR_Panel.get());
  else if (GameSettings::Username().empty())
    GoToPanel(UsernamePanelObject());
  else
    GoToPanel(menuPanel.get());
}

engine::GameObject* MainMenu::UsernamePanelObject() const {
  // usernamePanel refers to a component, while GoToPanel compares and switches whole objects.
  return usernamePanel ? &usernamePanel->game_object() : nullptr;
}

void MainMenu::GoToPanel(engine::GameObject* panel) {
  if (title) title->set_active(false);
  // The comparison itself is the new active state, so showing one panel hides the others. A null
  // panel matches none of those present and leaves them all hidden.
  if (GDPR_Panel) GDPR_Panel->set_active(GDPR_Panel.get() == panel);
  if (menuPanel) menuPanel->set_active(menuPanel.get() == panel);
  if (engine::GameObject* username = UsernamePanelObject()) username->set_active(username == panel);
}

void MainMenu::CloseGDPR() {
  GoToPanel(UsernamePanelObject());
}

void MainMenu::CloseUsernamePanel() {
  GoToPanel(menuPanel.get());
}

void MainMenu::OnPlayButtonPress() {
  world().load_scene(LevelSceneIndex(LevelNumber()));
}
