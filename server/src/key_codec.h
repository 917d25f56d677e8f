#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace scores {

// Player keys travel as one percent-encoded path segment. Keys are arbitrary UTF-8 (a typed
// name, a comma and a Base64 time stamp), so every byte outside the URI unreserved set is
// sent as %XX.
class KeyCodec {
 public:
  // Decodes %XX escapes (hex digits in either case); other bytes pass through as they are.
  // A '%' not followed by two hex digits makes the segment malformed.
  static std::optional<std::string> decode(std::string_view segment);
  // Encodes every byte outside ALPHA / DIGIT / "-" / "." / "_" / "~" as %XX.
  static std::string encode(std::string_view key);
  // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
  static bool is_valid_utf8(std::string_view text);
};

}  // namespace scores
