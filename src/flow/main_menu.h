#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/scene/world_local.h"

class PanelUsername;

// The main menu of scene 0. It owns the player's level number: the count of completed levels,
// which is also the 0-based index of the level to play next. Whenever the menu scene loads it
// shows its title for a second, then exactly one panel: the consent question (never answered),
// else the username and country entry (no username), else the menu itself.
class MainMenu : public engine::Component {
 public:
  static constexpr const char* LevelNumberPrefString = "LevelNumber";
  // Level scenes occupy build indices 1 to 51; after the 51st the cycle starts again.
  static constexpr int LevelSceneCount = 51;
  static constexpr float TitleSeconds = 1;

  engine::Ref<PanelUsername> usernamePanel;
  engine::Ref<engine::GameObject> GDPR_Panel;
  engine::Ref<engine::GameObject> menuPanel;
  engine::Ref<engine::GameObject> title;

  // The menu of the loaded menu scene; set when the component is created.
  static engine::WorldInstance<MainMenu> mainMenu;

  // The stored level number, 0 when absent. Setting stores and flushes at once. Usable with no
  // menu scene loaded; without a running world it reads 0 and writes nothing.
  static int LevelNumber();
  static void LevelNumber(int value);

  // The build index of the level scene for a level number: n % 51 + 1.
  static int LevelSceneIndex(int levelNumber);

  // The consent answer is stored: the username entry follows, whatever is stored.
  void CloseGDPR();
  // A valid name is stored: the menu follows.
  void CloseUsernamePanel();
  // Loads the level scene of the current level.
  void OnPlayButtonPress();

  void on_create() override;
  void on_start() override;

 private:
  engine::Routine ShowFirstPanel();
  // Hides the title and shows exactly `panel` of the three.
  void GoToPanel(engine::GameObject* panel);
  engine::GameObject* UsernamePanelObject() const;
};
