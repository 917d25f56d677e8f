#pragma once

#include <map>
#include <tuple>

#include "platform/core/math.h"
#include "platform/gl/gl_api.h"
#include "platform/render/glyph_source.h"

namespace engine::gl {

// Glyphs from a GlyphSource, rasterised on demand at the pixel size they are drawn at, packed
// into one shared texture (white, coverage in alpha), so every label of a frame can go in one
// call. The texture also holds a white block, so plain rectangles share the call too.
// It starts at a size that holds a few screens of text, doubling up to kMaxSize when it fills.
class FontAtlas {
 public:
  static constexpr int kInitialSize = 1024;
  static constexpr int kMaxSize = 2048;

  explicit FontAtlas(GlyphSource& glyphs);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // False when the source has no font (text is then not drawn; an error says why).
  bool ok() const { return glyphs_.ok(); }
  GLuint texture() const { return texture_; }
  int size() const { return size_; }
  Vec2 white_uv() const { return {2.0f / size_, 2.0f / size_}; }

  struct Glyph {
    bool drawn = false;  // has pixels (a space has none)
    Vec2 uv0, uv1;       // top-left and bottom-right in the atlas
    float left = 0;      // from the pen to the picture's left edge, pixels
    float top = 0;       // from the baseline up to the picture's top edge, pixels
    Vec2 size{0, 0};     // pixels
    float advance = 0;   // pixels
  };

  const Glyph& glyph(FontFace face, int pixels, char32_t code);
  FontMetrics metrics(FontFace face, int pixels);
  float kerning(FontFace face, int pixels, char32_t left, char32_t right);
  // Starts over, in a larger texture while it may grow, when the texture filled up during the
  // last frame, or when the source took up a face that arrived since (call between frames).
  void begin_frame();

 private:
  void make_texture();
  // Packs a bitmap into the texture; false when the texture is full.
  bool pack(const GlyphBitmap& bitmap, Glyph& glyph);
  void reset();

  GlyphSource& glyphs_;
  GLuint texture_ = 0;
  int size_ = kInitialSize;
  // Shelf packing.
  int pen_x_ = 0, pen_y_ = 0, shelf_height_ = 0;
  bool full_ = false;
  std::map<std::tuple<int, int, char32_t>, Glyph> cache_;
};

}  // namespace engine::gl
