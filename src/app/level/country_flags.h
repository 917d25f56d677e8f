#pragma once

#include <vector>

#include "platform/core/resources.h"
#include "platform/render/assets.h"
#include "platform/ui/graphic.h"

namespace app {

// The country flags that ship in assets/flags/ (made by tools/flagatlas): one atlas picture and
// its glyph table, in the order of the country names. A country index indexes `sprites`; the
// sprite-glyph asset holds the same sprites for rich text's <sprite=N>, glyph N being country N.
struct CountryFlags {
  std::vector<engine::SpritePtr> sprites;
  engine::SpriteAssetPtr glyphs;
};

inline constexpr const char* kFlagTable = "flags/flags.json";

// Read once and shared by every later call. A missing or malformed table gives an error line
// and no flags (the game runs on without them).
const CountryFlags& country_flags(const engine::Resources& resources);

// Reads a glyph table's text; `file` names it in error lines.
CountryFlags read_country_flags(const std::string& table_text, const std::string& file);

}  // namespace app
