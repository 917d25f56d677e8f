#pragma once

#include <string>

#include "platform/render/glyph_source.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

// Glyphs rasterised by SDL2_ttf from the game's three font files (see find_font_file). One
// open font per face, resized to the pixel size asked for.
class TtfGlyphSource : public GlyphSource {
 public:
  // `title_font`: the game's own file of the title face, looked for first (see find_font_file).
  explicit TtfGlyphSource(const std::string& title_font = {});
  ~TtfGlyphSource() override;
  TtfGlyphSource(const TtfGlyphSource&) = delete;
  TtfGlyphSource& operator=(const TtfGlyphSource&) = delete;

  bool ok() const override { return fonts_[0] != nullptr; }
  FontFace face_for(FontFace face, char32_t code) override;
  FontMetrics metrics(FontFace face, int pixels) override;
  float kerning(FontFace face, int pixels, char32_t left, char32_t right) override;
  std::optional<GlyphBitmap> glyph(FontFace face, int pixels, char32_t code) override;

  // The font file behind a face, for the record.
  const std::string& file(FontFace face) const { return files_[static_cast<int>(face)]; }

 private:
  TTF_Font* sized(FontFace face, int pixels);

  bool provides(FontFace face, char32_t code) const;

  static constexpr int kFaces = 3;
  TTF_Font* fonts_[kFaces] = {nullptr, nullptr, nullptr};
  std::string files_[kFaces];
  int current_size_[kFaces] = {0, 0, 0};
  bool ttf_ = false;
};

// Where the game's fonts are, looked for at run time: assets/fonts/ first (cut down from
// Debian's packages by tools/fonts/subset_fonts.sh), then the Debian packages fonts-comfortaa,
// fonts-dejavu-core and fonts-symbola themselves. The title face is the game's `title_font`
// when it has one of its own, else Comfortaa.
std::string find_font_file(FontFace face, const std::string& title_font = {});

}  // namespace engine::sdl
