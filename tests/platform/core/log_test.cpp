/*
 * These tests check that text from outside is escaped before it reaches the log, so one message
 * stays one line and control characters are shown instead of obeyed.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

class LogTest : public ::testing::Test {
 protected:
  // Capturing is state shared by the whole program, so each test has to end it again.
  void SetUp() override { Log::capture(); }
  void TearDown() override { Log::stop_capture(); }
};

TEST_F(LogTest, OutsideTextCannotForgeALineOrSteerTheTerminal) {
  struct Case {
    const char* name;
    std::string text, shown;
  };
  // The explicit length of 4 keeps the text after the NUL. The CSI literal is split because a hex
  // escape would otherwise swallow the digits 31. A control character that decodes is shown by
  // code point, while a byte that is not valid UTF-8 is shown by its own value.
  const Case cases[] = {
      {"plain text", "Bob,AMAAmVwK3Ag= \"quoted\" \\ back", "Bob,AMAAmVwK3Ag= \"quoted\" \\ back"},
      {"a forged line", "Eve\n[error] Settings: file lost", "Eve\\n[error] Settings: file lost"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"terminal escape", "\x1b[2J\x1b]0;title\x07", "\\u001b[2J\\u001b]0;title\\u0007"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\u0000b\\u007f"},
      {"C1 control (CSI)",
       "x\xc2\x9b"
       "31m",
       "x\\u009b31m"},
      {"letters beyond ASCII", "Länder ✓ 😀 \xc2\xa0", "Länder ✓ 😀 \xc2\xa0"},
      {"bytes that are not UTF-8", "\x9b\xff\xc3(\xe2\x82", "\\x9b\\xff\\xc3(\\xe2\\x82"},
      {"overlong and surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, entries from earlier cases would break the count of one.
    Log::clear_captured();
    Log::error("Leaderboard: skipped the entry \"" + c.text + "\"");
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_EQ(Log::captured()[0].text, "Leaderboard: skipped the entry \"" + c.shown + "\"");
    EXPECT_EQ(Log::escape(c.text), c.shown);
  }
}

}  // namespace
}  // namespace engine
