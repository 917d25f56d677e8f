#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gl/font_atlas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine::gl {

struct TextStyle {
  FontFace face = FontFace::Body;
  float pixels_per_unit = 1;  // screen pixels per canvas unit
  TextAlignment alignment = TextAlignment::Center;
  float letter_spacing = 0;  // extra canvas units after each character
  float line_spacing = 0;    // extra canvas units between lines
  bool single_line = false;  // see Text::single_line
};

// One drawn piece of laid-out text: a glyph from the atlas or an inline sprite, in screen
// pixels (origin bottom-left).
struct PlacedGlyph {
  Vec2 min, max;
  Vec2 uv0, uv1;  // atlas; unused for sprites
  int sprite = -1;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  Vec2 size{0, 0};  // the text block, pixels
  int lines = 0;
};

// Lays runs out in a rectangle: words wrap at the rectangle's width (a word longer than the
// width stays whole) and never leave one word alone on the last line of a paragraph, "\n"
// breaks a line, lines are centred vertically and aligned horizontally as asked. A single-line
// style keeps one line and shortens it with an ellipsis to fit. `sprite_aspect` gives a sprite
// glyph's width / height.
TextLayout layout_text(FontAtlas& atlas, const std::vector<RichText::Run>& runs, const Rect& rect,
                       const TextStyle& style, const std::function<float(int)>& sprite_aspect);

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decode_utf8(const std::string& text);

}  // namespace engine::gl
