// The glyph atlas: glyphs packed while they fit, a larger texture once it fills, and afresh
// once the largest fills too.

#include "platform/gl/font_atlas.h"

#include <gtest/gtest.h>

#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::FontFace;
using engine::gl::FontAtlas;

// Every character a solid square as many pixels wide as the size asked for.
class SquareGlyphs : public engine::GlyphSource {
 public:
  bool ok() const override { return true; }
  FontFace face_for(FontFace face, char32_t) override { return face; }
  engine::FontMetrics metrics(FontFace, int pixels) override {
    return {static_cast<float>(pixels), 0, static_cast<float>(pixels)};
  }
  float kerning(FontFace, int, char32_t, char32_t) override { return 0; }
  std::optional<engine::GlyphBitmap> glyph(FontFace, int pixels, char32_t) override {
    engine::GlyphBitmap b;
    b.advance = static_cast<float>(pixels);
    b.width = b.height = pixels;
    b.alpha.assign(static_cast<size_t>(pixels) * pixels, 255);
    return b;
  }
};

// The render fixture only lends its GL context.
using FontAtlasTest = RenderTest;

constexpr int kGlyph = 200;

// Asks for new characters until one does not fit; how many did.
int fill(FontAtlas& atlas, char32_t& next) {
  for (int packed = 0;; ++packed, ++next)
    if (!atlas.glyph(FontFace::Body, kGlyph, next).drawn) return packed;
}

TEST_F(FontAtlasTest, GrowsOnceItFillsThenStartsAfreshAtItsLargest) {
  SquareGlyphs source;
  FontAtlas atlas(source);
  ASSERT_EQ(atlas.size(), FontAtlas::kInitialSize);
  char32_t next = 'A';
  EXPECT_EQ(fill(atlas, next), 25);  // 5 rows of 5
  EXPECT_TRUE(atlas.glyph(FontFace::Body, kGlyph, 'A').drawn) << "packed glyphs stay";

  atlas.begin_frame();
  ASSERT_EQ(atlas.size(), FontAtlas::kMaxSize);
  // Everything is packed again, into the larger texture, its places in its coordinates.
  const FontAtlas::Glyph first = atlas.glyph(FontFace::Body, kGlyph, next);  // a copy: reset clears
  ASSERT_TRUE(first.drawn);
  EXPECT_FLOAT_EQ(first.uv1.x - first.uv0.x, static_cast<float>(kGlyph) / FontAtlas::kMaxSize);
  EXPECT_FLOAT_EQ(atlas.white_uv().x, 2.0f / FontAtlas::kMaxSize);
  ++next;
  EXPECT_EQ(1 + fill(atlas, next), 100);  // 10 rows of 10

  atlas.begin_frame();
  EXPECT_EQ(atlas.size(), FontAtlas::kMaxSize);
  EXPECT_EQ(atlas.glyph(FontFace::Body, kGlyph, 'A').uv0, first.uv0) << "afresh from the start";
}

// A source whose face for emoji arrives late: nothing before, squares once it has.
class LateFaceGlyphs : public SquareGlyphs {
 public:
  bool arrived = false, taken_up = false;
  std::optional<engine::GlyphBitmap> glyph(FontFace face, int pixels, char32_t code) override {
    if (code >= 0x1F000 && !taken_up) return engine::GlyphBitmap{};
    return SquareGlyphs::glyph(face, pixels, code);
  }
  bool refresh() override { return arrived && !taken_up && (taken_up = true); }
};

// Glyphs made before a face arrived are made again once the source takes it up, between frames.
TEST_F(FontAtlasTest, MakesGlyphsAgainOnceALateFaceArrives) {
  LateFaceGlyphs source;
  FontAtlas atlas(source);
  EXPECT_FALSE(atlas.glyph(FontFace::Body, 20, U'\U0001F3AF').drawn);
  EXPECT_TRUE(atlas.glyph(FontFace::Body, 20, 'A').drawn);
  atlas.begin_frame();
  EXPECT_FALSE(atlas.glyph(FontFace::Body, 20, U'\U0001F3AF').drawn) << "not there yet";
  source.arrived = true;
  atlas.begin_frame();
  EXPECT_TRUE(atlas.glyph(FontFace::Body, 20, U'\U0001F3AF').drawn);
  EXPECT_TRUE(atlas.glyph(FontFace::Body, 20, 'A').drawn);
  EXPECT_EQ(atlas.size(), FontAtlas::kInitialSize);
}

}  // namespace
}  // namespace testing_support
