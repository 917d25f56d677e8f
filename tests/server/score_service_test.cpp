/*
 * Runs a ScoreService on a Redis server of the test's own and checks the answers a game client
 * would get. Requests mostly go over HTTP through the fixture's client: writes put S and C under a
 * key with a secret, and top reads then show what was stored and in what order. Derived fixtures
 * change the settings for country range, rate limit and top cache. Tests about shared state start
 * a second instance on the same Redis socket, and the cache tests count script calls in Redis to
 * tell a cached answer from a read one.
 */
#include "score_service.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <atomic>
#include <latch>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "redis_server.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

using testing::get_top;
using testing::put_value;
using ordered_json = nlohmann::ordered_json;

// Two different secrets make two different owners. Both are long enough to be accepted as Bearer
// tokens, so a refusal of the second one is about ownership and not about its form.
const std::string kAlice = "alice-secret-0123456789abcdef";
const std::string kMallory = "mallory-secret-0123456789abcdef";

// gtest builds a new fixture object for each test, so a test sees no keys, owners or cached tables
// left by another. Derived fixtures pass their own settings through the constructor and have to
// switch the write limit off themselves, since their settings replace the default argument.
class ScoreServiceTest : public ::testing::Test {
 protected:
  // The write rate limit is off unless a test is about it.
  explicit ScoreServiceTest(ScoreService::Settings settings = {.writes_per_second = 0})
      : service_(redis_.socket(), settings), client_(service_.client()) {}

  // A request that got no answer gives -1, which equals no HTTP status, so a comparison fails with
  // a message instead of dereferencing an empty result.
  int status_of(const httplib::Result& result) { return result ? result->status : -1; }

  // Writes S and then C, as the game does after a level, and expects both stored.
  void write_pair(const std::string& key, int score, int country, const std::string& secret) {
    // A failed ASSERT here leaves this helper only; the calling test runs on, so its later checks
    // may fail as a consequence of the first one.
    auto s = put_value(*client_, key, "S", std::to_string(score), secret);
    ASSERT_EQ(status_of(s), 200) << key << (s ? s->body : "");
    EXPECT_EQ(s->body, std::to_string(score));
    auto c = put_value(*client_, key, "C", std::to_string(country), secret);
    ASSERT_EQ(status_of(c), 200) << key << (c ? c->body : "");
    EXPECT_EQ(c->body, std::to_string(country));
  }

  // Parsing into ordered_json keeps the members in the order they were sent. A plain json object
  // would sort them by key and hide the ranking that the callers compare.
  ordered_json top(int count) {
    auto result = get_top(*client_, count);
    EXPECT_EQ(status_of(result), 200);
    if (!result) return {};
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
    return ordered_json::parse(result->body);
  }

  // Lists the keys in the order of the answer, which is from the lowest rank to the highest.
  std::vector<std::string> keys_of(const ordered_json& table) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : table.items()) keys.push_back(key);
    return keys;
  }

  // The order of these members matters: the service is constructed with the socket of redis_, and
  // the client comes from the service. Destruction runs the other way, so the client goes first
  // and Redis last.
  support::RedisServer redis_;
  testing::ServiceUnderTest service_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(ScoreServiceTest, HealthSaysOk) {
  auto result = client_->Get("/health");
  ASSERT_EQ(status_of(result), 200);
  EXPECT_EQ(result->body, R"({"ok":true})");
}

// Five writes are sent: S and C are stored, then come one 409, one 403 and one 401, which gives
// the write count of 5. Of the two top reads the first fills the cache and the second is served
// from it, hence one miss and one hit.
TEST_F(ScoreServiceTest, MetricsCountRequestsRefusalsCacheAndThePrimary) {
  write_pair("m,1", 10, 3, kAlice);
  EXPECT_EQ(status_of(put_value(*client_, "m,1", "S", "5", kAlice)), 409);
  EXPECT_EQ(status_of(put_value(*client_, "m,1", "S", "11", kMallory)), 403);
  EXPECT_EQ(status_of(put_value(*client_, "m,1", "S", "11", "")), 401);
  top(10);
  top(10);
  auto result = client_->Get("/metrics");
  ASSERT_EQ(status_of(result), 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; version=0.0.4");
  const std::string primary = "unix:" + redis_.socket();
  for (const std::string& expected : std::vector<std::string>{
           "rp_scores_requests_total{route=\"write\",status=\"200\"} 2\n",
           "rp_scores_requests_total{route=\"write\",status=\"409\"} 1\n",
           "rp_scores_requests_total{route=\"top\",status=\"200\"} 2\n",
           "rp_scores_refusals_total{reason=\"score_lower\"} 1\n",
           "rp_scores_refusals_total{reason=\"not_owner\"} 1\n",
           "rp_scores_refusals_total{reason=\"unauthorized\"} 1\n",
           "rp_scores_request_seconds_count{route=\"write\"} 5\n",
           "rp_scores_request_seconds_bucket{route=\"top\",le=\"+Inf\"} 2\n",
           "rp_scores_top_cache_total{result=\"hit\"} 1\n",
           "rp_scores_top_cache_total{result=\"miss\"} 1\n",
           "rp_scores_redis_errors_total 0\n",
           "rp_scores_redis_primary{address=\"" + primary + "\"} 1\n",
       })
    EXPECT_NE(result->body.find(expected), std::string::npos) << expected << result->body;
  // Every histogram is cumulative: no bucket holds fewer than the one before.
  std::istringstream lines(result->body);
  // Keeps the last bucket value for each route. A route not seen yet starts at 0, so its first
  // bucket passes with any count that is not negative.
  std::map<std::string, long> last;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("rp_scores_request_seconds_bucket")) continue;
    // The text before ",le=" holds the metric name and the route label, so buckets that differ
    // only in their bound share one entry. The value is what follows the last space.
    std::string route = line.substr(0, line.find(",le="));
    long value = std::stol(line.substr(line.rfind(' ') + 1));
    EXPECT_GE(value, last[route]) << line;
    last[route] = value;
  }
}

// 37 and 15 have no common factor, so the 15 players get 15 different scores, 0 to 1400, in a
// mixed order of arrival. Player 2, for instance, gets 74 % 15 = 14, so 1400, and is the single
// entry of top(1).
TEST_F(ScoreServiceTest, TopReadIsTheHighestScoresInAscendingOrder) {
  EXPECT_EQ(top(10), ordered_json::object());
  for (int i = 0; i < 15; ++i)
    write_pair("player" + std::to_string(i), (i * 37) % 15 * 100, i % 7, kAlice);

  // Filled from the lowest listed score upwards, because the dumps are compared as text and a
  // wrong order must fail as well as a wrong value.
  ordered_json expected = ordered_json::object();
  // Player i scores (i*37)%15 hundreds; the ten highest are 500..1400.
  for (int s = 5; s < 15; ++s)
    for (int i = 0; i < 15; ++i)
      if ((i * 37) % 15 == s)
        expected["player" + std::to_string(i)] = {{"S", s * 100}, {"C", i % 7}};
  EXPECT_EQ(top(10).dump(), expected.dump());
  EXPECT_EQ(top(100).size(), 15u);
  EXPECT_EQ(top(1).dump(), R"({"player2":{"S":1400,"C":2}})");
}

// bob is written at 100, below carol, and again at 300, above her. The answer must hold him once,
// at the new place and with the new country.
TEST_F(ScoreServiceTest, RewritingAPlayerMovesTheEntryAndKeepsOne) {
  write_pair("bob", 100, 3, kAlice);
  write_pair("carol", 200, 4, kAlice);
  write_pair("bob", 300, 8, kAlice);
  EXPECT_EQ(top(10).dump(), R"({"carol":{"S":200,"C":4},"bob":{"S":300,"C":8}})");
  // The same score again is accepted and changes nothing.
  auto same = put_value(*client_, "bob", "S", "300", kAlice);
  ASSERT_EQ(status_of(same), 200);
  EXPECT_EQ(same->body, "300");
}

// A score is what puts a key in the table. A key with a country alone is stored but not listed,
// and a key with a score alone is listed with no C member.
TEST_F(ScoreServiceTest, EntriesWithoutScoreAreUnlistedAndWithoutCountryLackC) {
  ASSERT_EQ(status_of(put_value(*client_, "only-country", "C", "5", kAlice)), 200);
  ASSERT_EQ(status_of(put_value(*client_, "only-score", "S", "40", kAlice)), 200);
  EXPECT_EQ(top(10).dump(), R"({"only-score":{"S":40}})");
}

// The answer ascends, so among equal scores the earliest arrival comes last. "third" had an entry
// at 400 before, but what counts is when it reached 500, so it ranks below the other two.
TEST_F(ScoreServiceTest, EqualScoresRankWhoeverReachedThemFirstHigher) {
  write_pair("first", 500, 1, kAlice);
  write_pair("second", 500, 2, kAlice);
  write_pair("third", 400, 3, kAlice);
  write_pair("third", 500, 3, kAlice);
  // A repeated equal write keeps the original time.
  write_pair("first", 500, 1, kAlice);
  EXPECT_EQ(keys_of(top(10)), (std::vector<std::string>{"third", "second", "first"}));
}

TEST_F(ScoreServiceTest, HostileKeysRoundTripExactly) {
  // These keys could break a path, a JSON string or a C string on the way to Redis and back. The
  // explicit length of 8 keeps the bytes after the NUL, and 256 bytes is the longest key accepted;
  // 257 is refused in the test of bad writes.
  const std::vector<std::string> keys = {
      "Zoë,AAECAwQFBgc=",
      "a/b/../c",
      "\"},\"evil\":{\"S\":99999",
      "back\\slash",
      "new\nline\ttab\r",
      std::string("nul\0byte", 8),
      "%41%2F",
      "+ & ? # ; = ,",
      "日本語🎯",
      "<script>alert(1)</script>",
      std::string(256, 'x'),
  };
  // Scores rise with the index, so the ascending answer must list the keys in exactly the order of
  // the vector.
  for (size_t i = 0; i < keys.size(); ++i)
    write_pair(keys[i], 1000 + static_cast<int>(i), 1, kAlice);
  auto table = top(100);
  EXPECT_EQ(keys_of(table), keys);
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(table[keys[i]]["S"], 1000 + static_cast<int>(i));
}

// The first accepted write of either field binds the key to its secret, and from then on both
// fields refuse another one. A refused write must leave the table as it was, and the owner must
// still be able to write.
TEST_F(ScoreServiceTest, AKeyBelongsToItsFirstWriter) {
  write_pair("alice", 100, 3, kAlice);
  auto table = top(10).dump();
  EXPECT_EQ(status_of(put_value(*client_, "alice", "S", "99999", kMallory)), 403);
  EXPECT_EQ(status_of(put_value(*client_, "alice", "C", "7", kMallory)), 403);
  EXPECT_EQ(top(10).dump(), table);
  write_pair("alice", 200, 4, kAlice);  // the owner carries on

  // A country written first claims the key just as well.
  ASSERT_EQ(status_of(put_value(*client_, "mallory", "C", "2", kMallory)), 200);
  EXPECT_EQ(status_of(put_value(*client_, "mallory", "S", "5", kAlice)), 403);
  EXPECT_EQ(keys_of(top(10)), (std::vector<std::string>{"alice"}));
}

// Eight threads, each with its own secret and score, write to a key that nobody owns yet. One must
// get 200 and the other seven 403, and the score stored must be the winner's: if thread 3 wins,
// 103.
TEST_F(ScoreServiceTest, OfRacingFirstWritersExactlyOneWins) {
  constexpr int kWriters = 8;
  for (int round = 0; round < 5; ++round) {
    const std::string key = "contested" + std::to_string(round);
    std::atomic<int> wins = 0, refusals = 0, winner = -1;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        auto client = service_.client();
        auto result = put_value(*client, key, "S", std::to_string(100 + w),
                                "racer-" + std::to_string(w) + "-0123456789abcdef");
        // Any other status, or no answer, counts as neither a win nor a refusal, so the totals
        // checked after the joins would not add up.
        if (result && result->status == 200) {
          ++wins;
          winner = w;
        } else if (result && result->status == 403) {
          ++refusals;
        }
      });
    }
    // The threads hold references to the key and the counters of this round, so they must have
    // ended before these are read or go out of scope.
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(refusals, kWriters - 1);
    EXPECT_EQ(top(100)[key]["S"], 100 + winner);
  }
}

// The 409 carries the stored score, so a client that sent 499 learns that 500 stands.
TEST_F(ScoreServiceTest, ScoresNeverFall) {
  write_pair("dana", 500, 1, kAlice);
  auto lower = put_value(*client_, "dana", "S", "499", kAlice);
  ASSERT_EQ(status_of(lower), 409);
  EXPECT_EQ(ordered_json::parse(lower->body)["stored"], 500);
  EXPECT_EQ(top(10).dump(), R"({"dana":{"S":500,"C":1}})");
  // Countries may change freely.
  write_pair("dana", 500, 0, kAlice);
}

// erin is written first because the 403 and 409 cases need a key that already has an owner and a
// score of 100; the table read here is compared again after the last case.
TEST_F(ScoreServiceTest, BadWritesAreRefusedWithAReasonAndChangeNothing) {
  write_pair("erin", 100, 2, kAlice);
  const std::string before = top(100).dump();
  const std::string erin = "/scores/erin/S";
  struct Case {
    std::string name;
    std::string path;
    std::string authorization;
    std::string body;
    int status;
  };
  // Several cases sit just past a limit: 2147483648 is 2^31, and 60 spaces plus the five
  // characters of "150  " make 65 bytes against the 64 allowed. "15O" ends in a letter. In %C3%28
  // the first byte opens a two-byte UTF-8 sequence that the second cannot continue.
  const Case cases[] = {
      {"score above 2^31-1", erin, "Bearer " + kAlice, "2147483648", 400},
      {"negative score", erin, "Bearer " + kAlice, "-5", 400},
      {"fractional score", erin, "Bearer " + kAlice, "150.5", 400},
      {"string score", erin, "Bearer " + kAlice, "\"150\"", 400},
      {"empty body", erin, "Bearer " + kAlice, "", 400},
      {"not JSON", erin, "Bearer " + kAlice, "15O", 400},
      {"country past the last flag", "/scores/erin/C", "Bearer " + kAlice, "249", 400},
      {"country below none", "/scores/erin/C", "Bearer " + kAlice, "-2", 400},
      {"empty key", "/scores//S", "Bearer " + kAlice, "150", 400},
      {"key over 256 bytes", "/scores/" + std::string(257, 'k') + "/S", "Bearer " + kAlice, "150",
       400},
      {"key not UTF-8", "/scores/%C3%28/S", "Bearer " + kAlice, "150", 400},
      {"malformed escape", "/scores/er%2/S", "Bearer " + kAlice, "150", 400},
      {"no Authorization", erin, "", "150", 401},
      {"wrong scheme", erin, "Basic " + kAlice, "150", 401},
      {"secret too short", erin, "Bearer abc", "150", 401},
      {"secret with spaces", erin, "Bearer " + kAlice + " more", "150", 401},
      {"another owner", erin, "Bearer " + kMallory, "150", 403},
      {"lower score", erin, "Bearer " + kAlice, "99", 409},
      {"body over 64 bytes", erin, "Bearer " + kAlice, std::string(60, ' ') + "150  ", 413},
      {"unknown field", "/scores/erin/X", "Bearer " + kAlice, "150", 404},
      {"extra segment", "/scores/erin/S/more", "Bearer " + kAlice, "150", 404},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    // An empty string in the table means that the header is not sent at all, which differs from
    // sending it empty.
    if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
    auto result = client_->Put(c.path.c_str(), headers, c.body, "application/json");
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    // With exceptions off, a body that is not JSON parses to a discarded value. That is not an
    // object, so the check below fails and names the case instead of the test being thrown out of
    // the loop.
    auto body = ordered_json::parse(result->body, nullptr, false);
    EXPECT_TRUE(body.is_object() && body["error"].is_string()) << c.name << ": " << result->body;
    if (c.status == 401) {
      EXPECT_EQ(result->get_header_value("WWW-Authenticate"), "Bearer") << c.name;
    }
  }
  EXPECT_EQ(top(100).dump(), before);
}

TEST_F(ScoreServiceTest, BadReadsAreRefused) {
  // The count must be a number from 1 to 100, so 0 and 101 lie just outside. The order must be the
  // bare letter S: C, a missing order and S in encoded quotes are refused.
  const std::string cases[] = {
      "/scores?orderBy=C&limitToLast=10",
      "/scores?limitToLast=10",
      "/scores?orderBy=S",
      "/scores?orderBy=S&limitToLast=0",
      "/scores?orderBy=S&limitToLast=101",
      "/scores?orderBy=S&limitToLast=ten",
      "/scores?orderBy=%22S%22&limitToLast=10",
  };
  for (const auto& path : cases) {
    auto result = client_->Get(path.c_str());
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 400) << path;
    EXPECT_TRUE(ordered_json::parse(result->body)["error"].is_string()) << path;
  }
}

// With 12 countries the valid numbers are 0 to 11, plus -1 for none. Settings not named here keep
// their defaults.
class ScoreServiceCountriesTest : public ScoreServiceTest {
 protected:
  ScoreServiceCountriesTest() : ScoreServiceTest({.countries = 12, .writes_per_second = 0}) {}
};

TEST_F(ScoreServiceCountriesTest, CountryRangeFollowsTheSetting) {
  EXPECT_EQ(status_of(put_value(*client_, "fay", "C", "11", kAlice)), 200);
  EXPECT_EQ(status_of(put_value(*client_, "fay", "C", "12", kAlice)), 400);
  EXPECT_EQ(status_of(put_value(*client_, "fay", "C", "-1", kAlice)), 200);
}

// At 0.001 tokens a second a new one takes 1000 s, so no bucket refills while the test runs,
// however slow the machine is.
class ScoreServiceRateTest : public ScoreServiceTest {
 protected:
  ScoreServiceRateTest() : ScoreServiceTest({.write_burst = 4, .writes_per_second = 0.001}) {}
};

// Scores 0 to 3 use up the four tokens of one secret. The fifth write is refused and the score
// stays at 3, while the other secret still has a full bucket.
TEST_F(ScoreServiceRateTest, WritesPastTheBurstAreRefusedPerSecret) {
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(status_of(put_value(*client_, "gus", "S", std::to_string(i), kAlice)), 200) << i;
  auto refused = put_value(*client_, "gus", "S", "100", kAlice);
  ASSERT_EQ(status_of(refused), 429);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
  // The refused 100 must not have been stored: the last accepted write, 3, still stands.
  EXPECT_EQ(top(10).dump(), R"({"gus":{"S":3}})");
  EXPECT_EQ(status_of(put_value(*client_, "hal", "S", "7", kMallory)), 200);
  // The bucket lives in Redis: another instance refuses the same secret too.
  testing::ServiceUnderTest other(redis_.socket(), {.write_burst = 4, .writes_per_second = 0.001});
  EXPECT_EQ(status_of(put_value(*other.client(), "gus", "S", "100", kAlice)), 429);
  EXPECT_EQ(status_of(put_value(*other.client(), "hal", "S", "8", kMallory)), 200);
}

// EVALSHA calls Redis has run so far.
long evalsha_calls(const std::string& socket) {
  redisContext* context = redisConnectUnix(socket.c_str());
  auto* reply = static_cast<redisReply*>(redisCommand(context, "INFO commandstats"));
  std::string info = reply && reply->str ? std::string(reply->str, reply->len) : "";
  if (reply) freeReplyObject(reply);
  redisFree(context);
  // Redis lists a command here only once it has run, so a missing line counts as 0. The prefix
  // searched for is 22 characters long, and stol stops at the comma after the number.
  size_t at = info.find("cmdstat_evalsha:calls=");
  return at == std::string::npos ? 0 : std::stol(info.substr(at + 22));
}

class ScoreServiceTopCacheTest : public ScoreServiceTest {
 protected:
  // A long time-out, so that only writes drop the cache however slow the machine is; every
  // round claims a new key.
  ScoreServiceTopCacheTest()
      : ScoreServiceTest(
            {.writes_per_second = 0, .top_cache = std::chrono::minutes(1), .claims_per_hour = 0}) {}
};

// All 32 readers of a round ask just after the cache was dropped, yet Redis may run one read for
// them together. Over 20 rounds that makes 60 script calls; a reader that went to Redis by itself
// would raise the count.
TEST_F(ScoreServiceTopCacheTest, ReadersThatMissTheCacheTogetherShareOneRead) {
  constexpr int kRounds = 20, kReaders = 32;
  write_pair("leader", 100, 1, kAlice);
  top(10);  // every script loaded
  const long before = evalsha_calls(redis_.socket());
  for (int round = 0; round < kRounds; ++round) {
    // A newcomer at the top: the cache cannot know its country, so it is dropped.
    const std::string leader = "leader" + std::to_string(round);
    write_pair(leader, 200 + round, 1, kAlice);
    // Holds each reader until the last of the 32 has arrived, so that their requests overlap. They
    // call the service directly, with no connection to set up in between.
    std::latch start(kReaders);
    std::atomic<int> served = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
      readers.emplace_back([&] {
        HttpRequest request;
        request.method = "GET";
        request.target = "/scores?orderBy=S&limitToLast=10";
        HttpResponse response;
        start.arrive_and_wait();
        service_.service().handle(request, response);
        // The newcomer has the highest score so far, 200 plus the round, so a fresh answer ends
        // with its entry. An answer from the previous round's copy ends with another key and is
        // not counted.
        if (response.status == 200 &&
            response.body.ends_with("\"" + leader + R"(":{"S":)" + std::to_string(200 + round) +
                                    R"(,"C":1}})"))
          ++served;
      });
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(served, kReaders) << "round " << round;
  }
  // Two writes (S and C) a round, and one top read.
  EXPECT_EQ(evalsha_calls(redis_.socket()) - before, kRounds * 3);
}

// Players p0 to p4 start at 100 to 500. After each write the cached table must equal the one read
// by a second instance that keeps no cache, so the copy is checked for order and ties as well as
// for values.
TEST_F(ScoreServiceTopCacheTest, ListedPlayersWritesShowAtOnceWithoutARead) {
  for (int i = 0; i < 5; ++i) write_pair("p" + std::to_string(i), (i + 1) * 100, i, kAlice);
  top(10);  // the copy is kept from here on
  testing::ServiceUnderTest uncached(redis_.socket(), {.writes_per_second = 0, .top_cache = {}});
  auto truth = [&] {
    auto result = get_top(*uncached.client(), 10);
    return result ? result->body : "";
  };
  EXPECT_EQ(top(10).dump(), ordered_json::parse(truth()).dump());
  const long before = evalsha_calls(redis_.socket());
  struct Step {
    std::string key, field, value;
  };
  // Traced from the start: p1 goes from 200 past p2 and p3 to 450, p2 joins p4 at 500 but below
  // it, and p0 ends on top with 800. The final ascending order is p3, p1, p2, p4, p0.
  const Step steps[] = {
      {"p1", "S", "450"},                      // past two others
      {"p2", "S", "500"},                      // equal to the top: the later arrival ranks below it
      {"p0", "C", "9"},   {"p4", "S", "500"},  // the same score again keeps its place
      {"p0", "S", "800"},                      // past the top
  };
  int writes = 0;
  for (const auto& step : steps) {
    auto result = put_value(*client_, step.key, step.field, step.value, kAlice);
    ASSERT_EQ(status_of(result), 200) << step.key << step.field;
    ++writes;
    EXPECT_EQ(top(10).dump(), ordered_json::parse(truth()).dump()) << step.key << step.field;
  }
  // Each write was one script, and the cached reads took nothing from Redis (the uncached
  // instance's reads are one script each).
  EXPECT_EQ(evalsha_calls(redis_.socket()) - before, writes * 2);
}

class ScoreServiceRefreshTest : public ScoreServiceTest {
 protected:
  // Long enough that the read ahead, begun half-way, ends before the copy expires on any
  // machine.
  ScoreServiceRefreshTest()
      : ScoreServiceTest({.writes_per_second = 0, .top_cache = std::chrono::seconds(2)}) {}

  // Reads the miss counter from the metrics text. It returns -1 if there is no answer or no such
  // line, a value that no expected count can equal.
  long misses() {
    auto result = client_->Get("/metrics");
    if (!result) return -1;
    const std::string line = "rp_scores_top_cache_total{result=\"miss\"} ";
    size_t at = result->body.find(line);
    return at == std::string::npos ? -1 : std::stol(result->body.substr(at + line.size()));
  }
};

// The first read is the one miss allowed. bob is written through another instance, so he can
// appear here only when this instance reads Redis again, and that read must not be counted as a
// miss.
TEST_F(ScoreServiceRefreshTest, TheCopyIsReadAgainBeforeItExpiresSoNoReaderWaits) {
  write_pair("ann", 100, 1, kAlice);
  top(10);
  EXPECT_EQ(misses(), 1);
  // Another instance's write, which this one's copy cannot know of.
  testing::ServiceUnderTest other(redis_.socket(), {.writes_per_second = 0});
  ASSERT_EQ(status_of(put_value(*other.client(), "bob", "S", "200", kAlice)), 200);
  bool shown = false;
  // Up to 250 tries with 20 ms between them cover at least 5 s, more than twice the 2 s a copy
  // lives. Reading all the while also provides the requests during which the copy can be renewed.
  for (int i = 0; i < 250 && !shown; ++i) {
    shown = top(10).contains("bob");
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(misses(), 1) << "a reader waited for Redis";
}

// The table is not read before the stop, so there is no cached copy that could answer the top read
// with 200. Three rounds show that the failure stays a clean 503 when it is repeated.
TEST_F(ScoreServiceTest, RedisDownAnswers503AndRecoversWithoutARestart) {
  write_pair("ivy", 700, 5, kAlice);
  redis_.stop();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(status_of(client_->Get("/health")), 503);
    EXPECT_EQ(status_of(get_top(*client_, 10)), 503);
    auto write = put_value(*client_, "ivy", "S", "800", kAlice);
    ASSERT_EQ(status_of(write), 503);
    EXPECT_TRUE(ordered_json::parse(write->body)["error"].is_string());
  }
  redis_.start();
  EXPECT_EQ(status_of(client_->Get("/health")), 200);
  // The 700 shows both that the data outlived the restart and that the 800 refused with 503 was
  // not stored. The last two writes show that the owner was kept too.
  EXPECT_EQ(top(10).dump(), R"({"ivy":{"S":700,"C":5}})");
  write_pair("ivy", 800, 5, kAlice);
  EXPECT_EQ(status_of(put_value(*client_, "ivy", "S", "900", kMallory)), 403);
}

}  // namespace
}  // namespace scores
