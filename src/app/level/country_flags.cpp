#include "app/level/country_flags.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/log.h"

namespace app {

CountryFlags read_country_flags(const std::string& table_text, const std::string& file) {
  CountryFlags flags;
  const nlohmann::json table = nlohmann::json::parse(table_text, nullptr, false);
  auto fail = [&](const std::string& why) {
    engine::Log::error(file + ": " + why + "; no country flags");
    return CountryFlags{};
  };
  if (table.is_discarded() || !table.is_object()) return fail("not a JSON object");
  const auto texture_name = table.find("texture");
  const auto width = table.find("width"), height = table.find("height");
  const auto glyphs = table.find("glyphs");
  if (texture_name == table.end() || !texture_name->is_string() || width == table.end() ||
      !width->is_number_integer() || height == table.end() || !height->is_number_integer() ||
      glyphs == table.end() || !glyphs->is_array())
    return fail("needs \"texture\", \"width\", \"height\" and \"glyphs\"");
  const int w = width->get<int>(), h = height->get<int>();
  if (w <= 0 || h <= 0) return fail("the atlas has no size");

  // The renderer reads the picture from its file when first drawn.
  auto texture = std::make_shared<engine::Texture>();
  texture->name = texture_name->get<std::string>();
  flags.glyphs = std::make_shared<engine::SpriteAsset>();
  flags.glyphs->name = "Flags";
  for (const nlohmann::json& glyph : *glyphs) {
    const int n = static_cast<int>(flags.sprites.size());
    const std::string where = "glyph " + std::to_string(n);
    if (!glyph.is_object() || !glyph.value("name", nlohmann::json()).is_string())
      return fail(where + " has no name");
    const int x = glyph.value("x", -1), y = glyph.value("y", -1);
    const int gw = glyph.value("w", 0), gh = glyph.value("h", 0);
    if (x < 0 || y < 0 || gw <= 0 || gh <= 0 || x + gw > w || y + gh > h)
      return fail(where + " lies outside the atlas");
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = glyph["name"].get<std::string>();
    sprite->texture = texture;
    sprite->uv0 = {static_cast<float>(x) / w, static_cast<float>(y) / h};
    sprite->uv1 = {static_cast<float>(x + gw) / w, static_cast<float>(y + gh) / h};
    sprite->pixel_size = {static_cast<float>(gw), static_cast<float>(gh)};
    flags.sprites.push_back(sprite);
    flags.glyphs->glyphs.push_back({n, sprite->name, sprite});
  }
  return flags;
}

const CountryFlags& country_flags(const engine::Resources& resources) {
  static const CountryFlags flags = [&] {
    const auto text = resources.read_text(kFlagTable);
    return text ? read_country_flags(*text, kFlagTable) : CountryFlags{};
  }();
  return flags;
}

}  // namespace app
