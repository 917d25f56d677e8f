/*
 * Checks the country flag table from three sides: the contents of the shipped table, the lookup of
 * a country's glyph through GameSettings, and the refusal of malformed tables. The first two tests
 * read the same table through Shipped(), while the last feeds inline JSON to read_country_flags
 * and judges it by the empty result and the captured log.
 */
#include "app/level/country_flags.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/core/log.h"
#include "profile/game_settings.h"
#include "support/world_fixture.h"

namespace {

// The shipped flag table, read as the menu scene reads it.
const app::CountryFlags& Shipped() {
  static engine::Resources resources;
  return app::country_flags(resources);
}

TEST(CountryFlagsTest, EveryCountryShipsOnceInNameOrderFromOneAtlas) {
  const app::CountryFlags& flags = Shipped();
  ASSERT_EQ(flags.sprites.size(), 249u);
  // Fatal on a mismatch, because the loop below uses one index for both lists.
  ASSERT_EQ(flags.glyphs->glyphs.size(), flags.sprites.size());
  EXPECT_EQ(flags.sprites.front()->name, "Afghanistan");
  // The name starts with the UTF-8 bytes C3 85, which a plain byte sort would put after
  // "Zimbabwe".
  EXPECT_EQ(flags.sprites[1]->name, "\xC3\x85land Islands");  // sorted as "Aland"
  EXPECT_EQ(flags.sprites.back()->name, "Zimbabwe");
  std::set<std::string> names;
  for (size_t i = 0; i < flags.sprites.size(); ++i) {
    const engine::Sprite& s = *flags.sprites[i];
    EXPECT_TRUE(names.insert(s.name).second) << s.name;
    EXPECT_EQ(s.texture, flags.sprites[0]->texture) << s.name;
    EXPECT_FLOAT_EQ(s.aspect(), 48.0f / 36.0f) << s.name;
    EXPECT_GT(s.uv1.x, s.uv0.x);
    EXPECT_LE(s.uv1.y, 1.0f);
    EXPECT_EQ(flags.glyphs->glyphs[i].sprite, flags.sprites[i]);
  }
}

TEST(CountryFlagsTest, ACountrysGlyphIsItsIndex) {
  testing_support::HeadlessWorld run;
  auto& settings = run.object("Settings").add_component<GameSettings>();
  settings.flags = Shipped().sprites;
  settings.flagsSpriteAsset = Shipped().glyphs;
  const int count = static_cast<int>(settings.flags.size());
  for (int i = 0; i < count; ++i) ASSERT_EQ(settings.GetIndex(i), i);
  // Both sides out of range give the count, one past the last valid glyph: with 249 flags, -1 and
  // 249 both return 249.
  EXPECT_EQ(settings.GetIndex(-1), count);
  EXPECT_EQ(settings.GetIndex(count), count);
}

TEST(CountryFlagsTest, AMalformedTableGivesNoFlagsAndAnErrorLineNamingTheField) {
  const struct {
    const char* table;
    const char* names;
  } cases[] = {
      {"not json", "not valid JSON"},
      {R"({"texture": "flags.png", "width": 10, "height": 10})", "glyphs"},
      {R"({"texture": "flags.png", "width": 10, "height": 10,
          "glyphs": [{"name": "Far Away", "x": 8, "y": 0, "w": 4, "h": 4}]})",
       "glyphs[0].w"},
      {R"({"texture": "flags.png", "width": 10, "height": 10, "glyphs": [{"x": 0, "y": 0, "w": 1, "h": 1}]})",
       "glyphs[0].name"},
  };
  // In the third table the glyph starts at x 8 and is 4 wide, so it would end at 12 in a picture
  // 10 wide, and the error names its width.
  for (const auto& c : cases) {
    // Captured per table, so the counts of one below belong to this table alone.
    engine::Log::capture();
    const app::CountryFlags flags = app::read_country_flags(c.table, "flags.json");
    EXPECT_TRUE(flags.sprites.empty()) << c.table;
    EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "flags.json"), 1) << c.table;
    EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, c.names), 1) << c.table;
    engine::Log::stop_capture();
  }
}

}  // namespace
