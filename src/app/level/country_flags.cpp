/*
 * Loads the flag atlas table and turns it into sprites that share one texture. The text is parsed,
 * checked field by field and then walked once, filling the plain sprite list and the rich text
 * glyphs together so that their indexes agree. The first request does this work and its result is
 * kept for the rest of the run.
 */
#include "app/level/country_flags.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/json_field.h"
#include "platform/core/log.h"

namespace app {
namespace {

constexpr int kLargestAtlas = 16384;  // pixels a side

CountryFlags read_table(const engine::JsonField& table) {
  table.object({"texture", "width", "height", "glyphs"});
  const int width = table["width"].integer_in(1, kLargestAtlas);
  const int height = table["height"].integer_in(1, kLargestAtlas);
  // The renderer reads the picture from its file when first drawn.
  auto texture = std::make_shared<engine::Texture>();
  texture->name = table["texture"].string();

  CountryFlags flags;
  flags.glyphs = std::make_shared<engine::SpriteAsset>();
  flags.glyphs->name = "Flags";
  const engine::JsonField glyphs = table["glyphs"];
  const size_t count = glyphs.array(0);
  for (size_t i = 0; i < count; ++i) {
    const engine::JsonField glyph = glyphs.at(i);
    glyph.object({"name", "code", "x", "y", "w", "h"});
    // The corner is checked first, then the size against the room left beyond it: in an atlas 256
    // wide, x = 200 allows w up to 56. This keeps the texture coordinates within 0 to 1.
    const int x = glyph["x"].integer_in(0, width - 1), y = glyph["y"].integer_in(0, height - 1);
    const int w = glyph["w"].integer_in(1, width - x), h = glyph["h"].integer_in(1, height - y);
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = glyph["name"].string();
    sprite->texture = texture;
    // The cast comes before the division, as whole numbers would divide to 0: x = 64 of 256 gives
    // 0.25.
    sprite->uv0 = {static_cast<float>(x) / width, static_cast<float>(y) / height};
    sprite->uv1 = {static_cast<float>(x + w) / width, static_cast<float>(y + h) / height};
    sprite->pixel_size = {static_cast<float>(w), static_cast<float>(h)};
    flags.sprites.push_back(sprite);
    // The glyph's number is its place in the table, the same index the sprite has just taken.
    flags.glyphs->glyphs.push_back({static_cast<int>(i), sprite->name, sprite});
  }
  return flags;
}

}  // namespace

CountryFlags read_country_flags(const std::string& table_text, const std::string& file) {
  try {
    const nlohmann::json table = engine::parse_json(table_text);
    return read_table(engine::JsonField(table));
  } catch (const engine::JsonFieldError& error) {
    // One bad glyph drops the whole table: flags already read are lost with the exception, so
    // callers get a full set or an empty one.
    engine::Log::error(file + ": " + error.what() + "; no country flags");
    return {};
  }
}

const CountryFlags& country_flags(const engine::Resources& resources) {
  // Only the first call reads through its resources; later calls ignore theirs, and an empty
  // result is kept too.
  static const CountryFlags flags = [&] {
    const auto text = resources.read_text(kFlagTable);
    return text ? read_country_flags(*text, kFlagTable) : CountryFlags{};
  }();
  return flags;
}

}  // namespace app
