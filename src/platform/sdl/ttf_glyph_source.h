#pragma once

#include <string>

#include "platform/render/glyph_source.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::sdl {

// Glyphs rasterised by SDL2_ttf from the game's two font files (see find_font_file). One
// open font per face, resized to the pixel size asked for.
class TtfGlyphSource : public GlyphSource {
 public:
  TtfGlyphSource();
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

  TTF_Font* fonts_[2] = {nullptr, nullptr};
  std::string files_[2];
  int current_size_[2] = {0, 0};
  bool ttf_ = false;
};

// Where the game's fonts are, looked for at run time: assets/fonts/ first, then the Debian
// packages fonts-comfortaa and fonts-dejavu-core.
std::string find_font_file(FontFace face);

}  // namespace engine::sdl
