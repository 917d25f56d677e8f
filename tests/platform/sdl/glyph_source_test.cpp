#include <gtest/gtest.h>

#include "app/level/game_identity.h"
#include "platform/core/resources.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/ui/glyph_coverage.h"

namespace {

using engine::FontFace;

// Every character the shipped coverage names (what the name field accepts) is drawn by one of
// the faces, from either face asked for, with ink unless it is a space or an invisible mark;
// what no face has is drawn as nothing rather than a font's empty box.
TEST(TtfGlyphSource, DrawsEveryCharacterTheCoverageNames) {
  engine::sdl::TtfGlyphSource glyphs(app::game_identity().title_font);
  ASSERT_TRUE(glyphs.ok());
  for (FontFace face : {FontFace::Body, FontFace::Title, FontFace::Symbols})
    EXPECT_NE(glyphs.file(face).find("/assets/fonts/"), std::string::npos) << glyphs.file(face);
  // The coverage file as shipped, read as a list of ranges.
  const auto coverage = engine::GlyphCoverage::load(engine::Resources());
  ASSERT_TRUE(coverage);
  int checked = 0, inked = 0;
  for (char32_t c = 0x20; c <= 0x1FFFF; ++c) {
    if (!coverage->covers(c)) continue;
    for (FontFace asked : {FontFace::Body, FontFace::Title}) {
      const FontFace drawn = glyphs.face_for(asked, c);
      const auto bitmap = glyphs.glyph(drawn, 24, c);
      ASSERT_TRUE(bitmap) << std::hex << static_cast<unsigned>(c);
      ++checked;
      inked += bitmap->width > 0 ? 1 : 0;
    }
  }
  EXPECT_GT(checked, 8000);
  EXPECT_GT(inked, checked * 9 / 10);
  // The emoji of a player's name come from the symbols face, with ink.
  for (char32_t c : {U'\U0001F3AF', U'\U0001F525', U'\U0001F642'}) {
    EXPECT_EQ(glyphs.face_for(FontFace::Body, c), FontFace::Symbols);
    EXPECT_GT(glyphs.glyph(FontFace::Symbols, 24, c)->width, 0);
  }
  // Chinese is in none of them: no bitmap at all, so no box.
  EXPECT_FALSE(glyphs.glyph(glyphs.face_for(FontFace::Body, U'\u4e2d'), 24, U'\u4e2d'));
}

}  // namespace
