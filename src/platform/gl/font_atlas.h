#pragma once

#include <epoxy/gl.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "platform/core/math.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

// The two faces the interface uses: "title" (a round display face) and "body".
enum class Face { Body, Title };
Face face_named(const std::string& font);

// Glyphs rasterised with SDL2_ttf on demand, at the pixel size they are drawn at, into one
// shared texture (white, coverage in alpha), so every label of a frame can go in one call.
// The texture also holds a white block, so plain rectangles share the call too.
class FontAtlas {
 public:
  static constexpr int kSize = 2048;

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // False when no font file could be opened (text is then not drawn; an error says why).
  bool ok() const { return fonts_[0] != nullptr; }
  GLuint texture() const { return texture_; }
  Vec2 white_uv() const { return {2.0f / kSize, 2.0f / kSize}; }

  struct Glyph {
    bool drawn = false;  // has pixels (a space has none)
    Vec2 uv0, uv1;       // top-left and bottom-right in the atlas
    float left = 0;      // from the pen to the picture's left edge, pixels
    float top = 0;       // from the baseline up to the picture's top edge, pixels
    Vec2 size{0, 0};     // pixels
    float advance = 0;   // pixels
  };
  struct Metrics {
    float ascent = 0, descent = 0, line_skip = 0;  // pixels; descent is positive below
  };

  const Glyph& glyph(Face face, int pixels, char32_t code);
  Metrics metrics(Face face, int pixels);
  float kerning(Face face, int pixels, char32_t left, char32_t right);
  // Starts over when the texture filled up during the last frame (call between frames).
  void begin_frame();
  // The font file behind a face, for the record.
  const std::string& file(Face face) const { return files_[static_cast<int>(face)]; }

 private:
  TTF_Font* sized(Face face, int pixels);
  // The face that has the character: the title face falls back to the body face.
  Face face_for(Face face, char32_t code);
  void reset();

  TTF_Font* fonts_[2] = {nullptr, nullptr};
  std::string files_[2];
  int current_size_[2] = {0, 0};
  GLuint texture_ = 0;
  bool ttf_ = false;
  // Shelf packing.
  int pen_x_ = 0, pen_y_ = 0, shelf_height_ = 0;
  bool full_ = false;
  std::map<std::tuple<int, int, char32_t>, Glyph> glyphs_;
};

// Where the game's fonts are, looked for at run time: assets/fonts/ first, then the Debian
// packages fonts-comfortaa and fonts-dejavu-core.
std::string find_font_file(Face face);

}  // namespace engine::gl
