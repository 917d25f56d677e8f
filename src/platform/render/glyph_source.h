#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The two faces the interface uses: "title" (a round display face) and "body"; and the face
// that draws, in one colour, the emoji and symbols that neither has (never asked for by name).
enum class FontFace { Body, Title, Symbols };
// The face a label's font name asks for: "title", else the body face.
inline FontFace font_face_named(const std::string& font) {
  return font == "title" ? FontFace::Title : FontFace::Body;
}

struct FontMetrics {
  float ascent = 0, descent = 0, line_skip = 0;  // pixels; descent is positive below
};

// One character as coverage, trimmed to its inked pixels (none for a space).
struct GlyphBitmap {
  float advance = 0;  // pixels the pen moves on
  float left = 0;     // from the pen to the bitmap's left edge, pixels
  float top = 0;      // from the baseline up to the bitmap's top edge, pixels
  int width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width × height coverage values, rows from the top
};

// Rasterises text for a render backend that packs the glyphs into its own texture, so that the
// backend needs no font library (the desktop's is platform/sdl/ttf_glyph_source.h).
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;

  // False when no font could be opened: text is not drawn (an error line said why).
  virtual bool ok() const = 0;
  // The face that draws the character: one that lacks it hands it to the body face, and that
  // to the symbols face. A character no face has is drawn as nothing (never as a box).
  virtual FontFace face_for(FontFace face, char32_t code) = 0;
  virtual FontMetrics metrics(FontFace face, int pixels) = 0;
  virtual float kerning(FontFace face, int pixels, char32_t left, char32_t right) = 0;
  // Nothing when the face has no such character.
  virtual std::optional<GlyphBitmap> glyph(FontFace face, int pixels, char32_t code) = 0;
  // Called between frames: takes up a face whose file has arrived since (a face fetched only
  // once a text needs it). True when the faces changed, so glyphs made before may now differ.
  virtual bool refresh() { return false; }
};

}  // namespace engine
