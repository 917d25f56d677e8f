#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

// The main menu of scene 0. It owns the player's level number: the count of completed levels,
// which is also the 0-based index of the level to play next.
class MainMenu : public engine::Component {
 public:
  static constexpr const char* LevelNumberPrefString = "LevelNumber";
  // Level scenes occupy build indices 1 to 51; after the 51st the cycle starts again.
  static constexpr int LevelSceneCount = 51;

  // The menu of the loaded menu scene; set when the component is created.
  static engine::Ref<MainMenu> mainMenu;

  // The stored level number, 0 when absent. Setting stores and flushes at once. Usable with no
  // menu scene loaded; without a running world it reads 0 and writes nothing.
  static int LevelNumber();
  static void LevelNumber(int value);

  // The build index of the level scene for a level number: n % 51 + 1.
  static int LevelSceneIndex(int levelNumber);

  void on_create() override;
};
