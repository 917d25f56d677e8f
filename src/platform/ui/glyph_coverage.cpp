/*
 * Turns a list of hexadecimal code points into sorted ranges with gaps between them, and answers
 * whether a character lies in one. load() checks the file's size, reads it and hands the text to
 * parse(), which drops bad lines, then sorts and merges the rest. covers() is a binary search that
 * depends on that order. A load that yields no range returns nothing, since an empty table would
 * refuse every character.
 */
#include "platform/ui/glyph_coverage.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine {
namespace {

// Far beyond what three fonts hold, and small enough to read at once.
constexpr size_t kMaxFileBytes = 256 * 1024;
constexpr size_t kMaxRanges = 20000;
constexpr char32_t kLastCode = 0x10FFFF;

bool parse_code(std::string_view text, char32_t& out) {
  // Six hex digits are enough for 10FFFF, and the limit keeps the value well inside an unsigned.
  if (text.empty() || text.size() > 6) return false;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be digits: "0x20" stops at the x and "0020 " at the space, so both are
  // refused.
  if (error != std::errc() || end != text.data() + text.size() || value > kLastCode) return false;
  out = static_cast<char32_t>(value);
  return true;
}

}  // namespace

GlyphCoverage GlyphCoverage::parse(std::string_view text, std::string_view source) {
  GlyphCoverage coverage;
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    // A last line without a newline has end equal to the size; the min keeps the cut from running
    // past the view.
    text.remove_prefix(std::min(end + 1, text.size()));
    ++line_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (coverage.ranges_.size() >= kMaxRanges) {
      Log::error(std::string(source) + ": more than " + std::to_string(kMaxRanges) +
                 " ranges; the rest is ignored");
      break;
    }
    const size_t dash = line.find('-');
    char32_t first = 0, last = 0;
    // A single code point is parsed into both ends, so "1F3AF" becomes the range 1F3AF-1F3AF. A
    // reversed range such as 007E-0020 counts as a bad line.
    const bool good = dash == std::string_view::npos
                          ? parse_code(line, first) && parse_code(line, last)
                          : parse_code(line.substr(0, dash), first) &&
                                parse_code(line.substr(dash + 1), last) && first <= last;
    if (!good) {
      Log::error(std::string(source) + ":" + std::to_string(line_number) +
                 ": expected a code point or a range in hex, such as 0020-007E; line skipped");
      continue;
    }
    coverage.ranges_.emplace_back(first, last);
  }
  // Sorted and merged, so one look finds the range a character falls in.
  auto& ranges = coverage.ranges_;
  std::sort(ranges.begin(), ranges.end());
  size_t kept = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    // The + 1 also joins neighbours that only touch: 0020-007E and 007F-00A0 become 0020-00A0. The
    // max keeps the wider end when a range lies inside the one before it.
    if (kept > 0 && ranges[i].first <= ranges[kept - 1].second + 1)
      ranges[kept - 1].second = std::max(ranges[kept - 1].second, ranges[i].second);
    else
      ranges[kept++] = ranges[i];
  }
  ranges.resize(kept);
  return coverage;
}

std::optional<GlyphCoverage> GlyphCoverage::load(const Resources& resources) {
  const std::string name = "fonts/coverage.txt";
  std::error_code error;
  const auto size = std::filesystem::file_size(resources.path(name), error);
  if (error) {
    Log::error("cannot read " + resources.path(name).string() + ": every character is accepted");
    return std::nullopt;
  }
  if (size > kMaxFileBytes) {
    Log::error(resources.path(name).string() + " is too large; every character is accepted");
    return std::nullopt;
  }
  const std::optional<std::string> text = resources.read_text(name);
  if (!text) return std::nullopt;
  GlyphCoverage coverage = parse(*text, name);
  if (coverage.ranges_.empty()) {
    Log::error(name + " names no character; every character is accepted");
    return std::nullopt;
  }
  return coverage;
}

bool GlyphCoverage::covers(char32_t code) const {
  // The first range that starts after the character; the one before it may hold it.
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), code,
                             [](char32_t c, const auto& range) { return c < range.first; });
  // With 0020-007E and 00A0-00FF, 007F finds 00A0 as the next start, steps back to 0020-007E and
  // fails on its end. A character before the first range, or an empty table, stops at begin().
  return it != ranges_.begin() && std::prev(it)->first <= code && code <= std::prev(it)->second;
}

}  // namespace engine
