#pragma once

#include <optional>
#include <string>

#include "app/level/level_data.h"

namespace engine {
class Resources;
}

namespace app {

// The shipped level files: assets/levels/01.json, 02.json, ... numbered without gaps. The level
// scenes (MainMenu::LevelSceneCount of them) share them: scene n plays file ((n - 1) % count) + 1,
// so every scene has a level until there is a file for each.
class LevelCatalog {
 public:
  explicit LevelCatalog(const engine::Resources& resources);

  int file_count() const { return count_; }
  // "levels/03.json" for file number 3.
  static std::string file_name(int file_number);
  // The file number that level scene n (1 and up) plays.
  int file_for_scene(int scene) const;

  // The level of a scene. A file that does not load is reported and replaced by the nearest
  // earlier file that does, and failing that by the built-in arena, so a scene always plays.
  LevelData level_for_scene(int scene) const;

 private:
  const engine::Resources& resources_;
  int count_ = 0;
};

// A small arena built into the game, played when no level file can be read.
LevelData builtin_level();

}  // namespace app
