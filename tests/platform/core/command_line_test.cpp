/*
 * These tests pin down how a command line is walked and how text becomes a number. A walk calls
 * next() first, then reads current(), and value() takes the following argument out of the same
 * walk. The number tests run tables of texts through parse_number and check both its answer and
 * its output variable.
 */
#include "platform/core/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(CommandLineTest, WalksTheArgumentsAndAnOptionTakesTheNextAsItsValue) {
  const char* argv[] = {"prog", "--flag", "--size", "12", "--name"};
  engine::CommandLine args(5, argv);
  std::vector<std::string> seen;
  while (args.next()) {
    std::string entry(args.current());
    // Only an option that carries a value asks for one. "--flag" does not, so "--size" is still
    // there for the next round, while "12" goes to value() and never shows up as an entry of its
    // own.
    if (args.current() != "--flag") {
      const auto value = args.value();
      entry += "=" + (value ? std::string(*value) : std::string("<none>"));
    }
    seen.push_back(entry);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"--flag", "--size=12", "--name=<none>"}));
  EXPECT_FALSE(args.next());  // stays at the end
  EXPECT_EQ(args.current(), "");
}

TEST(CommandLineTest, AnEmptyCommandLineHasNoArguments) {
  const char* argv[] = {"prog"};
  engine::CommandLine only_program(1, argv);
  EXPECT_FALSE(only_program.next());
  engine::CommandLine nothing(0, nullptr);
  // With a null argv, the count of zero has to be enough for both calls to answer.
  EXPECT_FALSE(nothing.next());
  EXPECT_FALSE(nothing.value());
}

TEST(CommandLineTest, AnEmptyArgumentIsAValueLikeAnyOther) {
  const char* argv[] = {"prog", "--dir", ""};
  engine::CommandLine args(3, argv);
  ASSERT_TRUE(args.next());
  const auto value = args.value();
  // An empty text and a missing value are different results, so presence is checked before the
  // value is read.
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "");
  EXPECT_FALSE(args.next());
}

struct IntCase {
  const char* text;
  int low, high;
  bool accepted;
  int value;
};

TEST(ParseNumberTest, TakesOnlyAWholeNumberInTheRange) {
  // Both bounds are inclusive: 1 and 10 pass in the range 1 to 10, 0 and 11 do not. The last text
  // is too long even for 64 bits, so a wider intermediate type would not be enough to catch it.
  const IntCase cases[] = {
      {"7", 1, 10, true, 7},
      {"1", 1, 10, true, 1},
      {"10", 1, 10, true, 10},
      {"0", 1, 10, false, 0},
      {"11", 1, 10, false, 0},
      {"-3", -5, 5, true, -3},
      {"-3", 0, 5, false, 0},
      {"", 0, 5, false, 0},
      {" 3", 0, 5, false, 0},
      {"3 ", 0, 5, false, 0},
      {"+3", 0, 5, false, 0},
      {"3x", 0, 5, false, 0},
      {"0x3", 0, 5, false, 0},
      {"3.0", 0, 5, false, 0},
      {"99999999999999999999", 0, std::numeric_limits<int>::max(), false, 0},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    // -99 lies outside the range of each case, so a write on refusal would show.
    int out = -99;
    EXPECT_EQ(engine::parse_number(std::string_view(c.text), c.low, c.high, out), c.accepted);
    EXPECT_EQ(out, c.accepted ? c.value : -99);  // a refused text leaves the value alone
  }
}

TEST(ParseNumberTest, UnsignedTakesItsWholeRangeAndNoSign) {
  uint32_t out = 5;
  EXPECT_TRUE(engine::parse_number(std::string_view("4294967295"), uint32_t{0}, UINT32_MAX, out));
  EXPECT_EQ(out, UINT32_MAX);
  // Wrapped to 32 bits, 4294967296 would be 0 and -1 would be 4294967295. The second equals what
  // out already holds, so only the returned false tells a refusal from a wrap there.
  EXPECT_FALSE(engine::parse_number(std::string_view("4294967296"), uint32_t{0}, UINT32_MAX, out));
  EXPECT_FALSE(engine::parse_number(std::string_view("-1"), uint32_t{0}, UINT32_MAX, out));
  EXPECT_EQ(out, UINT32_MAX);
}

struct RealCase {
  const char* text;
  bool accepted;
  double value;
};

// A NaN compares false with both bounds, so a plain test for below or above the range would let it
// through.
TEST(ParseNumberTest, RealsRefuseNotANumberAndInfinity) {
  const RealCase cases[] = {
      {"2.5", true, 2.5},  {"1e3", true, 1000}, {"0", true, 0},     {"-0.5", false, 0},
      {"nan", false, 0},   {"NaN", false, 0},   {"inf", false, 0},  {"-inf", false, 0},
      {"1e10", false, 0},  {".", false, 0},     {"2.5e", false, 0}, {"", false, 0},
      {" 2.5", false, 0},  {"2.5 ", false, 0},  {"+2.5", false, 0}, {"0x10", false, 0},
      {"1e999", false, 0}, {".5", true, 0.5},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    double out = -1;
    EXPECT_EQ(engine::parse_number(std::string_view(c.text), 0.0, 1e9, out), c.accepted);
    EXPECT_EQ(out, c.accepted ? c.value : -1);
  }
}

}  // namespace
