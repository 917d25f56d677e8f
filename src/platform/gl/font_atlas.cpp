#include "platform/gl/font_atlas.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace engine::gl {
namespace {

constexpr int kPadding = 2;

}  // namespace

FontAtlas::FontAtlas(GlyphSource& glyphs) : glyphs_(glyphs) {
  if (!glyphs_.ok()) return;
  make_texture();
  reset();
}

FontAtlas::~FontAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void FontAtlas::make_texture() {
  if (texture_) glDeleteTextures(1, &texture_);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Left unset: only the glyphs, each with a clear border (see pack), and the white block are
  // ever sampled. RGBA, though the colour is always white: the software rasteriser samples
  // four 8-bit channels faster than one swizzled channel.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void FontAtlas::reset() {
  cache_.clear();
  // A white block in the corner for plain rectangles.
  const std::vector<uint8_t> white(4 * 4 * 4, 255);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  pen_x_ = 4 + kPadding;
  pen_y_ = 0;
  shelf_height_ = 4;
  full_ = false;
}

void FontAtlas::begin_frame() {
  // A face that arrived draws characters that were nothing before.
  if (glyphs_.refresh() && texture_) {
    reset();
    return;
  }
  if (!full_) return;
  if (size_ < kMaxSize) {
    size_ *= 2;
    Log::info("glyph atlas filled up; growing it to " + std::to_string(size_) + " x " +
              std::to_string(size_));
    make_texture();
  } else {
    Log::info("glyph atlas filled up; starting it afresh");
  }
  reset();
}

FontMetrics FontAtlas::metrics(FontFace face, int pixels) {
  return glyphs_.metrics(face, pixels);
}

float FontAtlas::kerning(FontFace face, int pixels, char32_t left, char32_t right) {
  if (!ok()) return 0;
  const FontFace drawn = glyphs_.face_for(face, left);
  if (drawn != glyphs_.face_for(face, right)) return 0;
  return glyphs_.kerning(drawn, pixels, left, right);
}

const FontAtlas::Glyph& FontAtlas::glyph(FontFace face, int pixels, char32_t code) {
  static const Glyph kNone{};
  if (!ok()) return kNone;
  face = glyphs_.face_for(face, code);
  auto key = std::make_tuple(static_cast<int>(face), pixels, code);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;

  Glyph g;
  const std::optional<GlyphBitmap> bitmap = glyphs_.glyph(face, pixels, code);
  if (bitmap) {
    g.advance = bitmap->advance;
    // Drawn without this glyph when the texture is full; it starts afresh next frame.
    if (bitmap->width > 0 && !pack(*bitmap, g)) return kNone;
  }
  return cache_[key] = g;
}

bool FontAtlas::pack(const GlyphBitmap& bitmap, Glyph& g) {
  const int w = bitmap.width, h = bitmap.height;
  if (pen_x_ + w + kPadding > size_) {
    pen_x_ = kPadding;
    pen_y_ += shelf_height_ + kPadding;
    shelf_height_ = 0;
  }
  if (pen_y_ + h + kPadding > size_ || w + 2 * kPadding > size_) {
    full_ = true;
    return false;
  }
  // The glyph goes in white with its coverage in alpha, framed by a clear border one texel
  // wide (inside the padding, clipped to the texture): filtering at its edges never reads what
  // lay there before.
  const int x0 = std::max(pen_x_ - 1, 0), y0 = std::max(pen_y_ - 1, 0);
  const int x1 = std::min(pen_x_ + w + 1, size_), y1 = std::min(pen_y_ + h + 1, size_);
  const int bordered_w = x1 - x0;
  std::vector<uint8_t> pixels(static_cast<size_t>(bordered_w) * (y1 - y0) * 4, 0);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const size_t from = static_cast<size_t>(row) * w + col;
      uint8_t* to =
          &pixels[(static_cast<size_t>(pen_y_ - y0 + row) * bordered_w + (pen_x_ - x0 + col)) * 4];
      to[0] = to[1] = to[2] = 255;
      to[3] = from < bitmap.alpha.size() ? bitmap.alpha[from] : 255;
    }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, bordered_w, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                  pixels.data());
  g.drawn = true;
  g.uv0 = Vec2(pen_x_, pen_y_) / static_cast<float>(size_);
  g.uv1 = Vec2(pen_x_ + w, pen_y_ + h) / static_cast<float>(size_);
  g.left = bitmap.left;
  g.top = bitmap.top;
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  pen_x_ += w + kPadding;
  shelf_height_ = std::max(shelf_height_, h);
  return true;
}

}  // namespace engine::gl
