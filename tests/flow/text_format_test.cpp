/*
 * Checks how FormatText replaces numbered placeholders and what it leaves untouched.
 */
#include "flow/text_format.h"

#include <gtest/gtest.h>

namespace {

// Indices start at 0 and may come in any order or repeat.
TEST(FormatText, FillsPlaceholdersByPosition) {
  EXPECT_EQ(FormatText("LEVEL {0}", 52), "LEVEL 52");
  EXPECT_EQ(FormatText("X<size=80>{0}</size>", 3), "X<size=80>3</size>");
  EXPECT_EQ(FormatText("{1} <sprite={0}>", {"4", "Bob"}), "Bob <sprite=4>");
  EXPECT_EQ(FormatText("{0}{0}", {"ab"}), "abab");
  EXPECT_EQ(FormatText("x {0}", -7), "x -7");
}

// With one argument {1} has no value and stays. The 20-digit index exceeds 64 bits and must stay
// too, without overflowing.
TEST(FormatText, KeepsWhatIsNotAFilledPlaceholder) {
  EXPECT_EQ(FormatText("{1} and {0}", {"a"}), "{1} and a");
  EXPECT_EQ(FormatText("{} {x} {0", {"a"}), "{} {x} {0");
  EXPECT_EQ(FormatText("{99999999999999999999}", {"a"}), "{99999999999999999999}");
  EXPECT_EQ(FormatText("", {"a"}), "");
}

}  // namespace
