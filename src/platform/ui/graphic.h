#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

// Base of every drawn interface element. Only graphics with raycast_target take pointer hits.
class Graphic : public Component {
 public:
  Color color;
  bool raycast_target = true;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  SpritePtr sprite;
  Type type = Type::Simple;
  float fill_amount = 1;  // Filled: share shown, left to right
  bool preserve_aspect = false;
  bool rounded = false;  // drawn with rounded corners (the game's panels and buttons)
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
};

// A plain text label.
class Text : public Graphic {
 public:
  Text() { raycast_target = false; }
  std::string text;
  std::string font = "body";  // "body" or "title"
  float font_size = 48;       // canvas units
  TextAlignment alignment = TextAlignment::Center;
  // One line, never wrapped: text wider than the rectangle is shortened at its end with an
  // ellipsis, and the inline pictures that close it (a row's flag) are kept whole.
  bool single_line = false;
};

// One picture of a sprite-glyph table (the country flags), placed inline by <sprite=N>.
struct SpriteGlyph {
  int index = 0;
  std::string name;
  SpritePtr sprite;
};
struct SpriteAsset {
  std::string name;
  std::vector<SpriteGlyph> glyphs;
  // The glyph's index in the table for a name, or -1.
  int index_of(const std::string& glyph_name) const;
};
using SpriteAssetPtr = std::shared_ptr<SpriteAsset>;

// A label with inline tags: <size=N>…</size> and <sprite=N>; line and letter spacing.
class RichText : public Text {
 public:
  float line_spacing = 0;       // extra, in font units
  float character_spacing = 0;  // extra, in font units
  SpriteAssetPtr sprite_asset;

  // The text with the tags taken out (a sprite becomes U+FFFC), for tests and measuring.
  std::string plain_text() const;
  struct Run {
    std::string text;  // empty for a sprite
    float size;        // font size of the run
    int sprite = -1;   // glyph index for a sprite run
  };
  // The text split into runs of one size; sprites as their own runs. Unknown tags stay text;
  // <lt> is a literal "<".
  std::vector<Run> runs() const;
  // Text from outside (a player's name) made safe to place in rich text: every "<" becomes
  // <lt>, so it shows as typed and opens no tag.
  static std::string escape(std::string_view plain);
};

}  // namespace engine
