#include "platform/gl/font_atlas.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/log.h"

namespace engine::gl {
namespace {

constexpr int kPadding = 2;

}  // namespace

FontAtlas::FontAtlas(GlyphSource& glyphs) : glyphs_(glyphs) {
  if (!glyphs_.ok()) return;
  std::vector<uint8_t> clear(static_cast<size_t>(kSize) * kSize * 4, 0);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               clear.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  reset();
}

FontAtlas::~FontAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void FontAtlas::reset() {
  cache_.clear();
  // A white block in the corner for plain rectangles.
  std::vector<uint8_t> white(4 * 4 * 4, 255);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
  pen_x_ = 4 + kPadding;
  pen_y_ = 0;
  shelf_height_ = 4;
  full_ = false;
}

void FontAtlas::begin_frame() {
  if (!full_) return;
  Log::info("glyph atlas filled up; starting it afresh");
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
  if (pen_x_ + w + kPadding > kSize) {
    pen_x_ = kPadding;
    pen_y_ += shelf_height_ + kPadding;
    shelf_height_ = 0;
  }
  if (pen_y_ + h + kPadding > kSize || w + 2 * kPadding > kSize) {
    full_ = true;
    return false;
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 255);
  for (size_t i = 0; i < bitmap.alpha.size(); ++i) pixels[i * 4 + 3] = bitmap.alpha[i];
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, pen_x_, pen_y_, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  g.drawn = true;
  g.uv0 = Vec2(pen_x_, pen_y_) / static_cast<float>(kSize);
  g.uv1 = Vec2(pen_x_ + w, pen_y_ + h) / static_cast<float>(kSize);
  g.left = bitmap.left;
  g.top = bitmap.top;
  g.size = {static_cast<float>(w), static_cast<float>(h)};
  pen_x_ += w + kPadding;
  shelf_height_ = std::max(shelf_height_, h);
  return true;
}

}  // namespace engine::gl
