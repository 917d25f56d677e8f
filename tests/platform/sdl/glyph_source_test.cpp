#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "app/level/game_identity.h"
#include "platform/core/resources.h"
#include "platform/sdl/ttf_glyph_source.h"
#include "platform/ui/glyph_coverage.h"
#include "support/temp_dir.h"

namespace {

using engine::FontFace;
using engine::sdl::TtfGlyphSource;
namespace fs = std::filesystem;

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

// A fonts folder with the shipped faces but the symbols face, which a page fetches later.
class FetchedSymbolsFace : public testing::Test {
 protected:
  void SetUp() override {
    const fs::path shipped = engine::Resources().path("fonts");
    fs::create_directories(root_.path() / "fonts");
    for (const char* file : {"DejaVuSans-Bold.ttf", "RicochetTitle-Bold.ttf", "coverage.txt"})
      fs::copy_file(shipped / file, root_.path() / "fonts" / file);
    symbols_ = shipped / "Symbola.ttf";
    glyphs_.emplace(engine::Resources(root_.path()), false);
    glyphs_->fetch_symbols_when_needed(
        [this](const fs::path& path, std::function<void(bool)> done) {
          asked_.push_back(path);
          done_ = std::move(done);
        });
  }
  // The fetch answers: the file is put in place first when it arrived.
  void answer(bool arrived, const fs::path& file) {
    if (arrived) fs::copy_file(file, asked_.back());
    ASSERT_TRUE(done_);
    std::exchange(done_, nullptr)(arrived);
  }
  bool draws(char32_t code) {
    const auto bitmap = glyphs_->glyph(glyphs_->face_for(FontFace::Body, code), 24, code);
    return bitmap && bitmap->width > 0;
  }

  testing_support::TempDir root_{"rp-fonts"};
  std::optional<TtfGlyphSource> glyphs_;
  fs::path symbols_;
  std::vector<fs::path> asked_;
  std::function<void(bool)> done_;
};

// Text the shipped faces draw, or that no face has, asks for nothing; the first emoji asks once
// for the symbols face's file, and once it is there the next frame draws the emoji.
TEST_F(FetchedSymbolsFace, IsAskedForOnceAnEmojiNeedsItAndDrawsItOnceItArrived) {
  ASSERT_TRUE(glyphs_->ok());
  EXPECT_TRUE(glyphs_->file(FontFace::Symbols).empty());
  for (char32_t code : {U'A', U'\u00e9', U'\u0416', U'\u2302', U'\u4e2d'})
    glyphs_->face_for(FontFace::Body, code);
  EXPECT_TRUE(asked_.empty()) << asked_.front();

  EXPECT_FALSE(draws(U'\U0001F3AF'));
  EXPECT_FALSE(draws(U'\U0001F525'));
  ASSERT_EQ(asked_.size(), 1u) << "one fetch, while it runs";
  EXPECT_EQ(asked_[0], root_.path() / "fonts" / "Symbola.ttf");
  EXPECT_FALSE(glyphs_->refresh()) << "nothing arrived yet";

  answer(true, symbols_);
  EXPECT_TRUE(glyphs_->refresh());
  EXPECT_FALSE(glyphs_->refresh()) << "taken up once";
  EXPECT_EQ(glyphs_->face_for(FontFace::Body, U'\U0001F3AF'), FontFace::Symbols);
  EXPECT_TRUE(draws(U'\U0001F3AF'));
  EXPECT_TRUE(draws(U'A'));
  EXPECT_FALSE(draws(U'\u4e2d'));
  EXPECT_EQ(asked_.size(), 1u);
}

// A failed fetch is asked for again after a while (not every frame); a file that arrives
// broken is logged and never asked for again, and the other faces draw on.
TEST_F(FetchedSymbolsFace, IsAskedAgainAfterAFailureAndNotAfterABrokenFile) {
  EXPECT_FALSE(draws(U'\U0001F642'));
  ASSERT_EQ(asked_.size(), 1u);
  answer(false, {});
  for (int frame = 1; frame < TtfGlyphSource::kFetchRetryFrames; ++frame) {
    EXPECT_FALSE(glyphs_->refresh());
    glyphs_->face_for(FontFace::Body, U'\U0001F642');
  }
  EXPECT_EQ(asked_.size(), 1u) << "not again at once";
  EXPECT_FALSE(glyphs_->refresh());
  glyphs_->face_for(FontFace::Body, U'\U0001F642');
  ASSERT_EQ(asked_.size(), 2u) << "again after a while";

  const fs::path broken = root_.path() / "broken.ttf";
  std::ofstream(broken) << "not a font";
  answer(true, broken);
  EXPECT_FALSE(glyphs_->refresh());
  for (int frame = 0; frame < 2 * TtfGlyphSource::kFetchRetryFrames; ++frame) {
    glyphs_->refresh();
    glyphs_->face_for(FontFace::Body, U'\U0001F642');
  }
  EXPECT_EQ(asked_.size(), 2u);
  EXPECT_FALSE(draws(U'\U0001F642'));
  EXPECT_TRUE(draws(U'A'));
}

}  // namespace
