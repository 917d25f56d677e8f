/*
 * Feeds command lines to ServiceOptions::parse and checks both outcomes: a filled value, or an
 * error text that names the option and what was wrong with it.
 */
#include "service_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The name put in front takes the place of argv[0], so the tests list just the options. args is a
// copy, so the caller's list is unchanged.
scores::Checked<scores::ServiceOptions> parse(std::vector<const char*> args) {
  args.insert(args.begin(), "ricochet-paint-scores");
  return scores::ServiceOptions::parse(static_cast<int>(args.size()), args.data());
}

TEST(ServiceOptionsTest, TakesItsOptionsAndNamesWhatItRefuses) {
  struct Case {
    std::vector<const char*> args;
    const char* error;  // nullptr: accepted
  };
  // Port 0 is accepted for --port but not for --redis-port, and 65536 is one above the highest
  // port. "nan" and "inf" are valid floating-point text, so they need a refusal of their own.
  const Case cases[] = {
      {{}, nullptr},
      {{"--port", "0", "--redis-port", "6380", "--write-rate", "2.5"}, nullptr},
      {{"--sentinel", "[::1]:26379", "--sentinel", "127.0.0.1:26380"}, nullptr},
      {{"--port"}, "--port needs a value"},
      {{"--port", "65536"}, "bad value '65536' for --port"},
      {{"--port", "80x"}, "bad value '80x' for --port"},
      {{"--redis-port", "0"}, "bad value '0' for --redis-port"},
      {{"--write-rate", "nan"}, "bad value 'nan' for --write-rate"},
      {{"--write-burst", "inf"}, "bad value 'inf' for --write-burst"},
      {{"--redis-socket", ""}, "bad value '' for --redis-socket"},
      {{"--sentinel", "26379"}, "bad value '26379' for --sentinel"},
      {{"--max-connections", "-1"}, "bad value '-1' for --max-connections"},
      {{"--allow-origin", "ftp://x"}, "bad value 'ftp://x' for --allow-origin"},
  };
  for (const Case& c : cases) {
    // Adds the arguments of the current case to any failure message in this pass of the loop.
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    const auto options = parse(c.args);
    ASSERT_EQ(options.value.has_value(), c.error == nullptr) << options.error;
    if (c.error) {
      EXPECT_EQ(options.error, c.error);
    }
  }
}

// The brackets around an IPv6 host separate it from the port and are not part of the stored host.
// 2.5 is exact in binary, so comparing with equality is sound.
TEST(ServiceOptionsTest, ValuesLandWhereTheServiceReadsThem) {
  const auto options = parse({"--port", "0", "--write-rate", "2.5", "--sentinel", "[::1]:26379",
                              "--request-timeout-ms", "1500"});
  ASSERT_TRUE(options) << options.error;
  EXPECT_EQ(options.value->port, 0);
  EXPECT_EQ(options.value->service.writes_per_second, 2.5);
  ASSERT_EQ(options.value->redis.sentinels.size(), 1u);
  EXPECT_EQ(options.value->redis.sentinels[0].host, "::1");
  EXPECT_EQ(options.value->redis.sentinels[0].port, 26379);
  EXPECT_EQ(options.value->http.request_deadline, std::chrono::milliseconds(1500));
}

// Help comes back as an error without a value, even after a valid option, and its text is the
// usage alone. An unknown option puts one line before the same usage.
TEST(ServiceOptionsTest, HelpAndAnUnknownOptionShowTheUsage) {
  const auto help = parse({"--port", "1", "--help"});
  ASSERT_FALSE(help);
  EXPECT_EQ(help.error, scores::ServiceOptions::kUsage);
  const auto unknown = parse({"--colour", "red"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error,
            std::string("unknown option --colour\n") + scores::ServiceOptions::kUsage);
}

}  // namespace
