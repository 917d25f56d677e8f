#include "platform/gl/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {
namespace {

// Glyphs are rasterised at sizes from a ladder (exact up to 16 pixels, then 8 % steps) and
// scaled the last few per cent, so a label that grows in an animation does not fill the atlas
// with a new size every frame.
int raster_size(float pixels) {
  if (pixels <= 16) return std::max(1, static_cast<int>(std::lround(pixels)));
  const float step = std::round(std::log(pixels / 16) / std::log(1.08f));
  return std::min(512, static_cast<int>(std::lround(16 * std::pow(1.08f, step))));
}

struct Item {
  char32_t code = 0;  // 0 for a sprite
  int sprite = -1;
  int pixels = 1;    // raster size
  float factor = 1;  // drawn size / raster size
  float size = 1;    // drawn size, pixels
  float advance = 0;
  float ascent = 0, descent = 0, skip = 0;
};

struct Line {
  std::vector<Item> items;
  float width = 0;
  bool wrapped = false;  // ended by the wrap: the next line goes on with its paragraph
  float ascent = 0, descent = 0, skip = 0;
};

bool is_space(const Item& item) {
  return item.sprite < 0 && (item.code == ' ' || item.code == '\t');
}

}  // namespace

std::u32string decode_utf8(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t code = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) bad = true;
      code = (code << 6) | (next & 0x3F);
    }
    if (bad) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    out += code;
    i += extra + 1;
  }
  return out;
}

namespace {

// Every character and sprite of the runs, measured at the pixel size it will be drawn at.
struct Measured {
  std::vector<Item> items;
  // The largest raster size and its scale: the height of an empty line.
  int base_pixels = 1;
  float base_factor = 1;
};

Measured measure(FontAtlas& atlas, const std::vector<RichText::Run>& runs, const TextStyle& style,
                 const std::function<float(int)>& sprite_aspect) {
  const float ppu = style.pixels_per_unit;
  const float letter = style.letter_spacing * ppu;
  Measured out;
  for (const RichText::Run& run : runs) {
    const float size = run.size * ppu;
    if (size < 1) continue;  // too small to read: nothing is drawn
    const int pixels = raster_size(size);
    const float f = size / pixels;
    if (pixels > out.base_pixels) out.base_pixels = pixels, out.base_factor = f;
    const FontMetrics m = atlas.metrics(style.face, pixels);
    Item proto{0, -1, pixels, f, size, 0, m.ascent * f, m.descent * f, m.line_skip * f};
    if (run.sprite >= 0) {
      Item item = proto;
      item.sprite = run.sprite;
      item.advance = size * 1.05f * sprite_aspect(run.sprite) + size * 0.12f + letter;
      out.items.push_back(item);
      continue;
    }
    const std::u32string codes = decode_utf8(run.text);
    for (size_t i = 0; i < codes.size(); ++i) {
      Item item = proto;
      item.code = codes[i];
      if (codes[i] != '\n') {
        float advance = atlas.glyph(style.face, pixels, codes[i]).advance;
        if (i + 1 < codes.size())
          advance += atlas.kerning(style.face, pixels, codes[i], codes[i + 1]);
        item.advance = advance * f + letter;
      }
      out.items.push_back(item);
    }
  }
  return out;
}

bool is_line_break(const Item& item) {
  return item.sprite < 0 && item.code == '\n';
}

// Greedy word wrap: a word that does not fit starts a new line (a word wider than the whole
// line stays whole); spaces at the end of a line and at the start of a wrapped one go.
std::vector<Line> wrap(const std::vector<Item>& items, float max_width) {
  std::vector<Line> lines(1);
  auto finish_line = [&] {
    Line& line = lines.back();
    while (!line.items.empty() && is_space(line.items.back())) {
      line.width -= line.items.back().advance;
      line.items.pop_back();
    }
    lines.emplace_back();
  };
  for (size_t i = 0; i < items.size();) {
    if (is_line_break(items[i])) {
      finish_line();
      ++i;
      continue;
    }
    // The next piece: one space, or a word up to the next space or break.
    size_t end = i;
    float width = 0;
    if (is_space(items[i])) {
      width = items[i].advance;
      end = i + 1;
    } else {
      while (end < items.size() && !is_space(items[end]) && !is_line_break(items[end]))
        width += items[end++].advance;
    }
    Line* line = &lines.back();
    if (!is_space(items[i]) && !line->items.empty() && line->width + width > max_width + 0.5f) {
      line->wrapped = true;
      finish_line();
      line = &lines.back();
    }
    if (!(is_space(items[i]) && line->items.empty() && lines.size() > 1)) {
      line->items.insert(line->items.end(), items.begin() + static_cast<long>(i),
                         items.begin() + static_cast<long>(end));
      line->width += width;
    }
    i = end;
  }
  return lines;
}

float width_of(const std::vector<Item>& items, size_t begin, size_t end) {
  float width = 0;
  for (size_t i = begin; i < end; ++i) width += items[i].advance;
  return width;
}

// A paragraph whose last line would hold one word alone takes the word before it down too,
// where the two fit the width.
void avoid_lone_words(std::vector<Line>& lines, float max_width) {
  for (size_t k = 1; k < lines.size(); ++k) {
    Line& last = lines[k];
    Line& above = lines[k - 1];
    if (last.wrapped || !above.wrapped || last.items.empty()) continue;
    if (std::any_of(last.items.begin(), last.items.end(), is_space)) continue;  // two words
    const auto space = std::find_if(above.items.rbegin(), above.items.rend(), is_space);
    if (space == above.items.rend()) continue;  // one word above: moving it only moves the gap
    const size_t at = static_cast<size_t>(above.items.rend() - space) - 1;
    const float moved = width_of(above.items, at, above.items.size());
    if (last.width + moved > max_width + 0.5f) continue;
    last.items.insert(last.items.begin(), above.items.begin() + static_cast<long>(at) + 1,
                      above.items.end());
    last.items.insert(last.items.begin() + static_cast<long>(above.items.size() - at - 1),
                      above.items[at]);
    last.width += moved;
    above.items.resize(at);
    while (!above.items.empty() && is_space(above.items.back())) above.items.pop_back();
    above.width = width_of(above.items, 0, above.items.size());
  }
}

// One line that fits max_width: when the text is wider, its end gives way to `ellipsis`, while
// the pictures (and the spaces between them) that close the text stay whole. Breaks are
// dropped.
Line fit_one_line(std::vector<Item> items, float max_width, const Item& ellipsis) {
  std::erase_if(items, is_line_break);
  Line line;
  const float total = width_of(items, 0, items.size());
  if (total <= max_width + 0.5f) {
    line.items = std::move(items);
    line.width = total;
    return line;
  }
  size_t tail = items.size();
  while (tail > 0 && (items[tail - 1].sprite >= 0 || is_space(items[tail - 1]))) --tail;
  const float tail_width = width_of(items, tail, items.size());
  // Widths from the start, so that shortening a long name costs one pass.
  std::vector<float> before(tail + 1, 0);
  for (size_t i = 0; i < tail; ++i) before[i + 1] = before[i] + items[i].advance;
  auto trimmed = [&](size_t end) {
    while (end > 0 && is_space(items[end - 1])) --end;
    return end;
  };
  size_t head = tail;
  while (head > 0 && before[trimmed(head)] + ellipsis.advance + tail_width > max_width + 0.5f)
    --head;
  head = trimmed(head);
  line.items.assign(items.begin(), items.begin() + static_cast<long>(head));
  line.items.push_back(ellipsis);
  line.items.insert(line.items.end(), items.begin() + static_cast<long>(tail), items.end());
  line.width = width_of(line.items, 0, line.items.size());
  return line;
}

// Each line's height from its tallest item (an empty line from the base size); the block's
// size goes into the layout.
void measure_lines(std::vector<Line>& lines, const FontMetrics& base, float base_factor,
                   float line_spacing, TextLayout& layout) {
  float total = 0;
  for (Line& line : lines) {
    line.ascent = line.items.empty() ? base.ascent * base_factor : 0;
    line.descent = line.items.empty() ? base.descent * base_factor : 0;
    line.skip = line.items.empty() ? base.line_skip * base_factor : 0;
    for (const Item& item : line.items) {
      line.ascent = std::max(line.ascent, item.ascent);
      line.descent = std::max(line.descent, item.descent);
      line.skip = std::max(line.skip, item.skip);
    }
    total += line.skip;
    layout.size.x = std::max(layout.size.x, line.width);
  }
  total += line_spacing * static_cast<float>(lines.size() - 1);
  layout.size.y = total;
  layout.lines = static_cast<int>(lines.size());
}

// Lines centred as a block; each line's glyphs sit on its baseline, aligned as asked.
void place(FontAtlas& atlas, const std::vector<Line>& lines, const Rect& rect,
           const TextStyle& style, float line_spacing,
           const std::function<float(int)>& sprite_aspect, TextLayout& layout) {
  float top = std::round(rect.center().y + layout.size.y / 2);
  for (const Line& line : lines) {
    const float gap = (line.skip - line.ascent - line.descent) / 2;
    const float baseline = std::round(top - gap - line.ascent);
    float pen = style.alignment == TextAlignment::Left    ? rect.min.x
                : style.alignment == TextAlignment::Right ? rect.max.x - line.width
                                                          : rect.center().x - line.width / 2;
    pen = std::round(pen);
    for (const Item& item : line.items) {
      if (item.sprite >= 0) {
        const float h = item.size * 1.05f;
        const float w = h * sprite_aspect(item.sprite);
        const float bottom = baseline - item.size * 0.2f;
        layout.glyphs.push_back(
            {{pen, bottom}, {pen + w, bottom + h}, {0, 0}, {0, 0}, item.sprite});
      } else if (const FontAtlas::Glyph& g = atlas.glyph(style.face, item.pixels, item.code);
                 g.drawn) {
        const float f = item.factor;
        const Vec2 min{f == 1 ? std::round(pen + g.left) : pen + g.left * f,
                       baseline + (g.top - g.size.y) * f};
        layout.glyphs.push_back({min, min + g.size * f, g.uv0, g.uv1, -1});
      }
      pen += item.advance;
    }
    top -= line.skip + line_spacing;
  }
}

}  // namespace

TextLayout layout_text(FontAtlas& atlas, const std::vector<RichText::Run>& runs, const Rect& rect,
                       const TextStyle& style, const std::function<float(int)>& sprite_aspect) {
  TextLayout layout;
  if (!atlas.ok()) return layout;
  const Measured measured = measure(atlas, runs, style, sprite_aspect);
  const float max_width = std::max(rect.size().x, 1.0f);
  std::vector<Line> lines;
  if (style.single_line) {
    // The ellipsis takes the size of the text it ends.
    Item ellipsis{U'\u2026', -1, measured.base_pixels, measured.base_factor};
    for (const Item& item : measured.items)
      if (item.sprite < 0) ellipsis = item;
    ellipsis.code = U'\u2026';
    ellipsis.advance =
        atlas.glyph(style.face, ellipsis.pixels, ellipsis.code).advance * ellipsis.factor +
        style.letter_spacing * style.pixels_per_unit;
    lines.push_back(fit_one_line(measured.items, max_width, ellipsis));
  } else {
    lines = wrap(measured.items, max_width);
    avoid_lone_words(lines, max_width);
  }
  const float line_spacing = style.line_spacing * style.pixels_per_unit;
  measure_lines(lines, atlas.metrics(style.face, measured.base_pixels), measured.base_factor,
                line_spacing, layout);
  place(atlas, lines, rect, style, line_spacing, sprite_aspect, layout);
  return layout;
}

}  // namespace engine::gl
