/*
 * Checks a text list of hexadecimal character codes, one code or range a line, that is parsed into
 * merged ranges and then asked about single characters. The first test feeds it good and bad
 * lines; the second loads the shipped list and probes the scripts and signs the interface needs.
 */
#include "platform/ui/glyph_coverage.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace {

using engine::GlyphCoverage;

TEST(GlyphCoverage, ReadsRangesAndSkipsBadLines) {
  // Capturing starts before the parse, since bad lines are logged while it runs.
  engine::Log::capture();
  const GlyphCoverage coverage = GlyphCoverage::parse(
      "# a comment\n0020-007E\r\n1F3AF\n0041-00FF\n\nzz\n0100-00FF\n110000\n-\n05D0-05EA \n",
      "test");
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "test:6:"), 1);  // zz
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "test:7:"), 1);  // backwards
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "test:8:"), 1);  // beyond Unicode
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "test:9:"), 1);
  engine::Log::stop_capture();
  EXPECT_EQ(coverage.range_count(), 3u);  // 0020-00FF merged, 05D0-05EA, 1F3AF
  // Probes both ends of each merged range and the codes just outside; 0x7F is covered only through
  // the second of the two overlapping lines.
  const struct {
    char32_t code;
    bool covered;
  } cases[] = {{0x1F, false},  {0x20, true},     {0x7F, true},    {0xFF, true},
               {0x100, false}, {0x5CF, false},   {0x5D0, true},   {0x5EA, true},
               {0x5EB, false}, {0x1F3AE, false}, {0x1F3AF, true}, {0x1F3B0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(coverage.covers(c.code), c.covered) << std::hex << static_cast<unsigned>(c.code);
}

TEST(GlyphCoverage, TheShippedFileNamesTheScriptsNamesUse) {
  const auto coverage = GlyphCoverage::load(engine::Resources());
  ASSERT_TRUE(coverage);
  // Latin, Greek, Cyrillic, Hebrew, Arabic and emoji; not Chinese.
  for (char32_t c : {U'A', U'\u00eb', U'\u03a9', U'\u0436', U'\u05e9', U'\u0645', U'\U0001F3AF',
                     U'\U0001F525', U'\U0001F642', U'\u2764'})
    EXPECT_TRUE(coverage->covers(c)) << std::hex << static_cast<unsigned>(c);
  // A list that covered everything would pass the loop above but not this.
  EXPECT_FALSE(coverage->covers(U'\u4e2d'));
  // The interface's own signs: home, settings, close, the list's arrow, next, times, dot, ellipsis.
  for (char32_t c : {U'\u2302', U'\u2699', U'\u2715', U'\u25BE', U'\u203A', U'\u00D7', U'\u00B7',
                     U'\u2026', U'\uFFFD'})
    EXPECT_TRUE(coverage->covers(c)) << std::hex << static_cast<unsigned>(c);
}

}  // namespace
