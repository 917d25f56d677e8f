/*
 * Checks which web origins the score service accepts and which headers its answers carry for them.
 * The first test covers the pure text step that brings an origin into one normal form or refuses
 * it. The others run a real service on its own Redis with a single allowed origin, and send it
 * preflights and plain requests.
 */
#include "cors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "redis_server.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

TEST(CorsOriginTest, OnlyAnOriginAsABrowserSendsItIsTaken) {
  // Accepted origins come back in lower case, so later comparison can be exact. A wildcard is
  // refused, and so is "null", which browsers send for pages without an origin of their own.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"HTTPS://Game.Example.org", "https://game.example.org"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://[::1]", "http://[::1]"},
      {"https://game.example.org/", std::nullopt},  // a path
      {"https://game.example.org/play", std::nullopt},
      {"https://user@game.example.org", std::nullopt},
      {"https://game.example.org:", std::nullopt},
      {"https://game.example.org:123456", std::nullopt},
      {"https://game.example.org:80a", std::nullopt},
      {"https://", std::nullopt},
      {"ftp://game.example.org", std::nullopt},
      {"null", std::nullopt},
      {"*", std::nullopt},
      {"http://a b", std::nullopt},
      {"http://" + std::string(300, 'a'), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [origin, normal] : cases)
    EXPECT_EQ(CorsPolicy::normalise_origin(origin), normal) << origin.substr(0, 60);
}

class CorsServiceTest : public ::testing::Test {
 protected:
  static CorsPolicy policy() {
    CorsPolicy cors;
    cors.allow("http://127.0.0.1:4000");
    return cors;
  }
  // Must stay above service_, whose construction uses its socket. Members are destroyed in reverse
  // order, so the service also ends before its Redis.
  support::RedisServer redis_;
  testing::ServiceUnderTest service_{redis_.socket(),
                                     {.writes_per_second = 0},
                                     testing::ServiceUnderTest::test_limits(),
                                     policy()};
};

TEST_F(CorsServiceTest, AnAllowedOriginsPreflightAndAnswersCarryTheHeaders) {
  auto client = service_.client();
  struct Case {
    std::string origin, method;
    int status;
    bool header;  // Access-Control-Allow-Origin: the origin's own, on any answer to it
  };
  // The port is part of the origin, so 4001 is refused although the host matches. A method that is
  // not offered gives 403 to the allowed origin too, but with the header, so that the page can
  // read the refusal.
  const Case cases[] = {
      {"http://127.0.0.1:4000", "PUT", 204, true},    {"HTTP://127.0.0.1:4000", "GET", 204, true},
      {"http://127.0.0.1:4000", "DELETE", 403, true}, {"http://127.0.0.1:4001", "PUT", 403, false},
      {"http://evil.example", "GET", 403, false},
  };
  for (const Case& c : cases) {
    auto result = client->Options(
        "/scores/Ann%2Cx/S", {{"Origin", c.origin},
                              {"Access-Control-Request-Method", c.method},
                              {"Access-Control-Request-Headers", "authorization,content-type"}});
    // The result is empty when no answer came, and the lines below would then dereference nothing.
    ASSERT_TRUE(result) << c.origin;
    EXPECT_EQ(result->status, c.status) << c.origin << " " << c.method;
    EXPECT_EQ(result->has_header("Access-Control-Allow-Origin"), c.header) << c.origin;
    if (c.status == 204) {
      // Holds for the upper-case origin as well: the answer carries the normal form.
      EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:4000");
      EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "GET, PUT");
      EXPECT_NE(result->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
                std::string::npos);
    }
  }

  // The real requests: the allowed origin's get the header, another's and a non-browser's not.
  for (const auto& [origin, allowed] : {std::pair<std::string, bool>{"http://127.0.0.1:4000", true},
                                        {"http://evil.example", false},
                                        {"", false}}) {
    httplib::Headers headers;
    // An empty origin stands for a client that sends no Origin header at all.
    if (!origin.empty()) headers.emplace("Origin", origin);
    auto result = client->Get("/health", headers);
    ASSERT_TRUE(result);
    // A foreign origin is still served. Withholding the answer from the page is the browser's
    // part, done when the allow header is missing.
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->has_header("Access-Control-Allow-Origin"), allowed) << origin;
    // Expected even without an Origin header, because a shared cache could otherwise hand an
    // answer made for one origin to another.
    EXPECT_EQ(result->get_header_value("Vary"), "Origin");
  }
}

}  // namespace
}  // namespace scores
