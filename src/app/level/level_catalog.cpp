/*
 * Finds the numbered level files, maps scene numbers onto them and loads the level for a scene.
 * The count is taken once, when the catalog is made, while a level's contents are read at each
 * request. Loading falls back through lower file numbers and ends at an arena embedded as text.
 */
#include "app/level/level_catalog.h"

#include <cstdio>

#include "app/level/level_loader.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace app {
namespace {

// The arena every shipped level starts from, with a handful of targets.
constexpr const char* kBuiltinLevel = R"({
  "title": "Warm-up",
  "shots": 3,
  "arena": {
    "walls": [
      {"name": "Left", "center": [-0.525, 0.06, 0.15], "size": [0.05, 0.12, 1.9]},
      {"name": "Right", "center": [0.525, 0.06, 0.15], "size": [0.05, 0.12, 1.9]},
      {"name": "Top", "center": [0, 0.06, 1.075], "size": [1.1, 0.12, 0.05]},
      {"name": "Back", "center": [0, 0.06, -0.775], "size": [1.1, 0.12, 0.05]}
    ],
    "start": {"center": [0, 0.05, -0.6], "size": [1.0, 0.1, 0.3]},
    "floor": {"center": [0, -0.028, 0.15], "size": [1.1, 0.05, 1.9]}
  },
  "targets": [
    {"position": [0, 0.05, 0.2], "shape": "box", "color": "#FF5A5F"},
    {"position": [0, 0.05, 0.5], "shape": "cylinder", "color": "#FFB400"},
    {"position": [0, 0.05, 0.8], "shape": "box", "color": "#00A699"}
  ]
})";

}  // namespace

// The result is dereferenced unchecked, so the embedded text must stay valid for parse_level.
LevelData builtin_level() {
  LevelParseResult result = parse_level(kBuiltinLevel, "built-in level");
  return std::move(*result.level);
}

// Counting stops at the first missing number: with 01, 02 and 04 present, the count is 2. The
// resources are held by reference and must outlive the catalog.
LevelCatalog::LevelCatalog(const engine::Resources& resources) : resources_(resources) {
  while (resources_.exists(file_name(count_ + 1))) ++count_;
}

std::string LevelCatalog::file_name(int file_number) {
  char name[32];
  std::snprintf(name, sizeof name, "levels/%02d.json", file_number);
  return name;
}

// With 20 files, scene 20 plays file 20 and scene 21 wraps to file 1. Zero means no files, and
// returning early avoids a modulo by zero.
int LevelCatalog::file_for_scene(int scene) const {
  if (count_ == 0) return 0;
  int n = scene < 1 ? 1 : scene;
  return (n - 1) % count_ + 1;
}

LevelData LevelCatalog::level_for_scene(int scene) const {
  int wanted = file_for_scene(scene);
  // Starts at zero when there are no files, so the loop is skipped.
  for (int file = wanted; file >= 1; --file) {
    if (auto level = load_level(resources_, file_name(file))) {
      if (file != wanted)
        engine::Log::error(file_name(wanted) + " did not load; playing " + file_name(file) +
                           " in its place");
      return std::move(*level);
    }
  }
  if (count_ == 0)
    engine::Log::error("no level files in " + (resources_.root() / "levels").string() +
                       "; playing the built-in arena");
  else
    engine::Log::error(file_name(wanted) + " did not load; playing the built-in arena");
  return builtin_level();
}

}  // namespace app
