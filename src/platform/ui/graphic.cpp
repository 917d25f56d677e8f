/*
 * Splits tagged text into runs of one size and separate sprite runs, in a single pass from left to
 * right. runs() asks parse_tag() at each "<" and keeps a stack of sizes for nested size tags;
 * plain_text() is built from the same runs. escape() writes the <lt> tag that runs() turns back
 * into "<".
 */
#include "platform/ui/graphic.h"

#include <cstdlib>

namespace engine {
namespace {

// Reads a tag at text[i] == '<'. Returns the tag's length, or 0 when it is not one we know.
size_t parse_tag(const std::string& text, size_t i, std::string& name, std::string& value) {
  size_t close = text.find('>', i);
  if (close == std::string::npos) return 0;
  std::string body = text.substr(i + 1, close - i - 1);
  size_t eq = body.find('=');
  name = body.substr(0, eq);
  value = eq == std::string::npos ? "" : body.substr(eq + 1);
  if (!value.empty() && value.front() == '"' && value.back() == '"' && value.size() >= 2)
    value = value.substr(1, value.size() - 2);
  // An opening size or sprite tag needs a value and lt must have none, so "<size>" and "<lt=1>"
  // stay as text.
  bool known = (name == "size" && !value.empty()) || name == "/size" ||
               (name == "sprite" && !value.empty()) || (name == "lt" && eq == std::string::npos);
  return known ? close - i + 1 : 0;
}

}  // namespace

int SpriteAsset::index_of(const std::string& glyph_name) const {
  for (const SpriteGlyph& g : glyphs)
    if (g.name == glyph_name) return g.index;
  return -1;
}

std::string RichText::escape(std::string_view plain) {
  std::string escaped;
  escaped.reserve(plain.size());
  for (char c : plain) {
    if (c == '<')
      escaped += "<lt>";
    else
      escaped += c;
  }
  return escaped;
}

std::vector<RichText::Run> RichText::runs() const {
  std::vector<Run> result;
  std::vector<float> sizes{font_size};
  Run current{"", font_size, -1};
  auto flush = [&] {
    if (!current.text.empty()) result.push_back(current);
    current = {"", sizes.back(), -1};
  };
  for (size_t i = 0; i < text.size();) {
    std::string name, value;
    size_t length = text[i] == '<' ? parse_tag(text, i, name, value) : 0;
    if (length == 0) {
      // For an unknown tag only the "<" is taken here; the scan goes on with the next byte, so a
      // known tag further along is still found.
      current.text += text[i++];
      continue;
    }
    flush();
    if (name == "size") {
      char* end = nullptr;
      float size = std::strtof(value.c_str(), &end);
      // A value that is not a positive number repeats the current size, so that its closing tag
      // still has an entry to pop.
      sizes.push_back(end && *end == '\0' && size > 0 ? size : sizes.back());
    } else if (name == "/size") {
      // The base size at the bottom stays, so a stray closing tag changes nothing and sizes.back()
      // is always valid.
      if (sizes.size() > 1) sizes.pop_back();
    } else if (name == "sprite") {
      result.push_back({"", sizes.back(), std::atoi(value.c_str())});
    } else if (name == "lt") {
      current.text += '<';
    }
    // flush() set the size from before this tag; the text that follows needs the new one.
    current.size = sizes.back();
    i += length;
  }
  flush();
  return result;
}

std::string RichText::plain_text() const {
  std::string plain;
  for (const Run& run : runs()) plain += run.sprite >= 0 ? "\xEF\xBF\xBC" : run.text;
  return plain;
}

}  // namespace engine
