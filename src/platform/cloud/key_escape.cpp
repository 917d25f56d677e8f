/*
 * Converts keys to and from percent-escaped text, byte by byte, and joins escaped keys into a
 * path.
 */
#include "platform/cloud/key_escape.h"

namespace engine {
namespace {

// Spelled-out ranges keep the answer independent of the locale, unlike isalnum.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string escape_key(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(key.size());
  // The bytes are read as unsigned: a negative char would index outside kHex below. "/" is 0x2F,
  // so it becomes %2F.
  for (unsigned char c : key) {
    if (unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> unescape_key(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    if (c != '%') {
      // A raw byte that escape_key would have escaped, such as "/", makes the whole text invalid.
      if (!unreserved(static_cast<unsigned char>(c))) return std::nullopt;
      out += c;
      continue;
    }
    // Both digits must be there: "%4" has size 2, so at i = 0 it is refused. Digits of either case
    // are accepted.
    if (i + 2 >= escaped.size()) return std::nullopt;
    const int high = hex_value(escaped[i + 1]), low = hex_value(escaped[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string escape_path(const TreePath& path) {
  std::string out;
  for (const std::string& key : path) {
    if (!out.empty()) out += '/';
    // Keys are escaped before joining, so a slash inside one cannot split it: {"a/b", "c"} gives
    // "a%2Fb/c".
    out += escape_key(key);
  }
  return out;
}

}  // namespace engine
