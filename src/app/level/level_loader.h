#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/level/level_data.h"

namespace engine {
class Resources;
}

namespace app {

struct LevelParseResult {
  std::optional<LevelData> level;
  // "levels/03.json: targets[4].size: expected 3 numbers" when the file is not a valid level.
  std::string error;
};

// Reads and validates a level file's text. `file` names it in error messages.
LevelParseResult parse_level(std::string_view json_text, const std::string& file);

// Loads assets/<file> ("levels/03.json"); on any fault logs one error line and returns nothing.
std::optional<LevelData> load_level(const engine::Resources& resources, const std::string& file);

}  // namespace app
