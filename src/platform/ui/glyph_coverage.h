#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Resources;

// The characters the game's shipped fonts draw between them (fonts/coverage.txt, written by
// tools/fonts/subset_fonts.sh): ranges of code points, one a line in hex ("0020-007E" or
// "1F3AF"); lines starting with '#' are comments.
class GlyphCoverage {
 public:
  // The shipped coverage, or nothing (with an error line) when the file is missing or holds
  // no good line; a bad line is skipped with an error line naming it.
  static std::optional<GlyphCoverage> load(const Resources& resources);
  static GlyphCoverage parse(std::string_view text, std::string_view source);

  bool covers(char32_t code) const;
  size_t range_count() const { return ranges_.size(); }

 private:
  std::vector<std::pair<char32_t, char32_t>> ranges_;  // sorted, inclusive
};

}  // namespace engine
