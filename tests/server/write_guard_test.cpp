// The bounds that keep a free secret from buying the top of the table: claims of new keys per
// client address, and a score that grows no faster than play can earn. The game's own play
// stays within them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "redis_server.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

const std::string kAlice = "guard-alice-0123456789abcdef";

std::string secret(int i) {
  return "guard-secret-" + std::to_string(i) + "-0123456789";
}

class WriteGuardTest : public ::testing::Test {
 protected:
  static ScoreService::Settings settings(int claims_per_hour) {
    ScoreService::Settings s;
    s.writes_per_second = 0;  // the per-secret rate runs on the real clock; not under test
    s.claims_per_hour = claims_per_hour;
    return s;
  }
  explicit WriteGuardTest(int claims_per_hour = 0) {
    auto s = settings(claims_per_hour);
    s.now_ms = [this] { return now_ms_.load(); };
    service_ = std::make_unique<testing::ServiceUnderTest>(redis_.socket(), s);
  }

  // One write as a client at `peer` sends it, straight to the service.
  HttpResponse write(const std::string& key, const std::string& field, int64_t value,
                     const std::string& writer, const std::string& peer = "127.0.0.1",
                     const std::string& forwarded = "") {
    HttpRequest request;
    request.method = "PUT";
    request.target = "/scores/" + key + "/" + field;
    request.headers.emplace_back("Authorization", "Bearer " + writer);
    if (!forwarded.empty()) request.headers.emplace_back("X-Forwarded-For", forwarded);
    request.body = std::to_string(value);
    request.peer = peer;
    HttpResponse response;
    service_->service().handle(request, response);
    return response;
  }
  std::string table() {
    auto result = testing::get_top(*service_->client(), 100);
    return result ? result->body : "unanswered";
  }

  std::atomic<int64_t> now_ms_ = 1'800'000'000'000;
  support::RedisServer redis_;
  std::unique_ptr<testing::ServiceUnderTest> service_;
};

TEST_F(WriteGuardTest, AScoreGrowsNoFasterThanPlayEarns) {
  // Defaults: 5,600 at once for a new key, then 560 coins every 3.75 s.
  struct Step {
    const char* what;
    int64_t advance_ms;
    int64_t score;
    int status;
  };
  const Step steps[] = {
      {"a first level", 0, 300, 200},
      {"up to the first-score bound at once", 0, 5600, 200},
      {"one coin past it", 0, 5601, 422},
      {"a level's worth after the shortest level", 3750, 6160, 200},
      {"a coin more than play allows", 0, 6161, 422},
      {"half a level after half the time", 1875, 6440, 200},
      {"unused allowance carries over: an hour away", 3'600'000, 6440 + 537'600, 200},
      {"then nothing more at once", 0, 6440 + 537'601, 422},
      {"an equal score is always taken", 0, 6440 + 537'600, 200},
  };
  for (const auto& step : steps) {
    now_ms_ += step.advance_ms;
    auto response = write("ann", "S", step.score, kAlice);
    EXPECT_EQ(response.status, step.status) << step.what << ": " << response.body;
  }
  EXPECT_EQ(table(), R"({"ann":{"S":544040}})");

  // A new key past the bound is refused and claims nothing: its owner may still start lower.
  EXPECT_EQ(write("bob", "S", 5601, kAlice).status, 422);
  EXPECT_EQ(write("bob", "S", 10, secret(1)).status, 200);
}

TEST_F(WriteGuardTest, FreshSecretsCannotFillTheTop) {
  for (int i = 0; i < 100; ++i) {
    auto response = write("honest" + std::to_string(i), "S", 1000 + i, secret(i));
    ASSERT_EQ(response.status, 200) << response.body;
  }
  const std::string before = table();
  for (int i = 0; i < 100; ++i) {
    auto response = write("top" + std::to_string(i), "S", 2147483647, secret(1000 + i));
    EXPECT_EQ(response.status, 422) << i;
    EXPECT_EQ(nlohmann::json::parse(response.body)["error"],
              "the score grew faster than play can earn");
  }
  EXPECT_EQ(table(), before);
}

class WriteGuardClaimsTest : public WriteGuardTest {
 protected:
  WriteGuardClaimsTest() : WriteGuardTest(3) {}
};

TEST_F(WriteGuardClaimsTest, NewKeysPerAddressAreLimited) {
  EXPECT_EQ(write("a1", "S", 10, secret(1)).status, 200);
  EXPECT_EQ(write("a2", "C", 4, secret(2)).status, 200);  // a country write claims too
  EXPECT_EQ(write("a3", "S", 10, secret(3)).status, 200);
  const std::string before = table();
  auto refused = write("a4", "S", 10, secret(4));
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(nlohmann::json::parse(refused.body)["error"],
            "too many new player keys from this address; try again later");
  EXPECT_EQ(write("a4", "C", 1, secret(4)).status, 422);
  EXPECT_EQ(table(), before);
  // Keys already claimed carry on; other addresses have their own share.
  EXPECT_EQ(write("a1", "S", 20, secret(1)).status, 200);
  EXPECT_EQ(write("a2", "S", 20, secret(2)).status, 200);
  EXPECT_EQ(write("b1", "S", 10, secret(5), "127.0.0.9").status, 200);
}

class WriteGuardProxyTest : public ::testing::Test {
 protected:
  WriteGuardProxyTest() {
    ScoreService::Settings s;
    s.writes_per_second = 0;
    s.claims_per_hour = 1;
    s.trusted_proxies = {"10.0.0.1"};
    service_ = std::make_unique<testing::ServiceUnderTest>(redis_.socket(), s);
  }
  int claim(const std::string& key, const std::string& peer, const std::string& forwarded) {
    HttpRequest request;
    request.method = "PUT";
    request.target = "/scores/" + key + "/S";
    request.headers.emplace_back("Authorization", "Bearer " + secret(static_cast<int>(key[1])));
    if (!forwarded.empty()) request.headers.emplace_back("X-Forwarded-For", forwarded);
    request.body = "10";
    request.peer = peer;
    HttpResponse response;
    service_->service().handle(request, response);
    return response.status;
  }
  support::RedisServer redis_;
  std::unique_ptr<testing::ServiceUnderTest> service_;
};

TEST_F(WriteGuardProxyTest, OnlyATrustedProxyNamesTheClientsAddress) {
  struct Case {
    const char* what;
    std::string key, peer, forwarded;
    int status;
  };
  const Case cases[] = {
      {"behind the proxy, player A", "k1", "10.0.0.1", "198.51.100.7", 200},
      {"behind the proxy, player B", "k2", "10.0.0.1", "198.51.100.8", 200},
      {"player A again", "k3", "10.0.0.1", "198.51.100.7", 422},
      {"A forging an address before the proxy's", "k4", "10.0.0.1", "203.0.113.1, 198.51.100.7",
       422},
      {"the proxy itself, nothing forwarded", "k5", "10.0.0.1", "", 200},
      {"an untrusted peer's header is ignored", "k6", "192.0.2.5", "198.51.100.9", 200},
      {"so it counts against the peer", "k7", "192.0.2.5", "198.51.100.10", 422},
  };
  for (const auto& c : cases) EXPECT_EQ(claim(c.key, c.peer, c.forwarded), c.status) << c.what;
}

#ifdef RP_GAME_BINARY
// The bot plays every shipped level back to back through the game's own online client, as one
// installation, while the service's clock moves on by only the shortest level each time: the
// fastest pace the game's rules allow. None of its writes may be refused.
TEST_F(WriteGuardTest, TheBotsPlayOfEveryLevelIsNeverRefused) {
  const auto data = redis_.folder() / "game";
  const std::string url = "http://127.0.0.1:" + std::to_string(service_->port());
  int64_t credited = 0;
  for (int level = 1; level <= 51; ++level) {
    now_ms_ += 3750;
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 60 '" +
                                std::string(RP_GAME_BINARY) + "' --demo --level " +
                                std::to_string(level) + " --leaderboard " + url + " --data-dir '" +
                                data.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    size_t at = output.find(" coins credited");
    ASSERT_NE(at, std::string::npos) << "level " << level << ":\n" << output;
    credited += std::stoll(output.substr(output.rfind(' ', at - 1) + 1));
    // Its writes are fire and forget; the next run's read shows whether they were kept.
  }
  auto top = nlohmann::json::parse(table());
  ASSERT_EQ(top.size(), 1u) << top.dump();
  EXPECT_EQ(top.begin().value()["S"], credited) << top.dump();
}
#endif

}  // namespace
}  // namespace scores
