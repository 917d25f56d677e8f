// A table written in the old layout (tie code in the sorted set's member, the score in the
// player record) is moved once into the current one: same entries, same order of ties, the
// owners kept, the old keys gone.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <nlohmann/json.hpp>

#include "redis_server.h"
#include "secret_hash.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

// The old write script, as the stored data was made by it.
constexpr const char* kOldWriteScore = R"lua(
local record = redis.call('HGET', KEYS[1], ARGV[1])
if record and string.sub(record, 1, 32) ~= ARGV[2] then return {403, 0} end
local score = tonumber(ARGV[3])
if record and #record > 48 then
  local stored = tonumber(string.sub(record, 49))
  if score < stored then return {409, stored} end
  if score == stored then return {200, stored} end
  redis.call('ZREM', KEYS[2], string.sub(record, 33, 48) .. ARGV[1])
end
local tie = string.format('%016.0f', 9007199254740991 - redis.call('INCR', KEYS[3]))
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2] .. tie .. ARGV[3])
redis.call('ZADD', KEYS[2], score, tie .. ARGV[1])
return {200, score}
)lua";

class OldTable {
 public:
  explicit OldTable(const std::string& socket) : context_(redisConnectUnix(socket.c_str())) {}
  ~OldTable() { redisFree(context_); }
  std::string command(const std::vector<std::string>& args) {
    redisReply* reply = support::command_argv(context_, args);
    std::string out = !reply                               ? "(none)"
                      : reply->type == REDIS_REPLY_INTEGER ? std::to_string(reply->integer)
                      : reply->str                         ? std::string(reply->str, reply->len)
                                                           : "";
    if (reply) freeReplyObject(reply);
    return out;
  }
  void write(const std::string& key, int score, const std::string& secret) {
    command({"EVAL", kOldWriteScore, "3", "{rp:lb}:player", "{rp:lb}:rank", "{rp:lb}:seq", key,
             SecretHash::of(secret), std::to_string(score)});
  }

 private:
  redisContext* context_;
};

TEST(MigrationTest, TheOldLayoutIsMovedOnceWithItsTieOrderAndOwners) {
  support::RedisServer redis;
  {
    OldTable old(redis.socket());
    // In order of arrival; ann reaches 20 after bob and dan did.
    const struct {
      const char* key;
      int score;
    } writes[] = {{"ann", 10}, {"bob", 20}, {"cat", 10}, {"dan", 20}, {"eve", 5}, {"ann", 20}};
    for (const auto& w : writes)
      old.write(w.key, w.score, std::string("secret-of-") + w.key + "-0123456789");
    old.command({"HSET", "{rp:lb}:country", "bob", "7", "eve", "-1"});
    ASSERT_EQ(old.command({"ZCARD", "{rp:lb}:rank"}), "5");
  }

  testing::ServiceUnderTest service(redis.socket(), {.writes_per_second = 0, .top_cache = {}});
  auto client = service.client();
  auto top = [&] {
    auto result = testing::get_top(*client, 10);
    EXPECT_TRUE(result && result->status == 200);
    return result ? result->body : "";
  };
  EXPECT_EQ(top(), R"({"eve":{"S":5,"C":-1},"cat":{"S":10},"ann":{"S":20},"dan":{"S":20},)"
                   R"("bob":{"S":20,"C":7}})");

  OldTable now(redis.socket());
  EXPECT_EQ(now.command({"EXISTS", "{rp:lb}:rank", "{rp:lb}:seq"}), "0");
  EXPECT_EQ(now.command({"HGET", "{rp:lb}:player", "ann"}),
            SecretHash::of("secret-of-ann-0123456789"));

  // New arrivals at a migrated score rank below everyone who reached it before.
  const struct {
    const char* key;
    const char* value;
    const char* secret;
    int status;
  } writes[] = {
      {"fay", "20", "secret-of-fay-0123456789", 200},
      {"bob", "30", "secret-of-ann-0123456789", 403},  // owners are kept
      {"ann", "19", "secret-of-ann-0123456789", 409},
      {"cat", "20", "secret-of-cat-0123456789", 200},
  };
  for (const auto& w : writes)
    EXPECT_EQ(testing::put_value(*client, w.key, "S", w.value, w.secret)->status, w.status)
        << w.key;
  EXPECT_EQ(top(),
            R"({"eve":{"S":5,"C":-1},"cat":{"S":20},"fay":{"S":20},"ann":{"S":20},"dan":{"S":20},)"
            R"("bob":{"S":20,"C":7}})");
}

// Paces were kept in a hash of their own; they move into the player records, and the growth
// bound goes on from them.
TEST(MigrationTest, PacesMoveIntoThePlayerRecords) {
  constexpr int64_t kNow = 1'800'000'000'000;
  constexpr int kFillers = 1500;  // several HSCAN batches
  const std::string now = std::to_string(kNow);
  auto owner = [](const std::string& key) { return SecretHash::of("secret-of-" + key + "-0123"); };
  support::RedisServer redis;
  {
    OldTable old(redis.socket());
    const double at_1000 = 1000.0 * 4194304 + 4194303;
    for (const char* key : {"ann", "bob", "cat"}) {
      old.command({"HSET", "{rp:lb}:player", key, owner(key)});
      old.command({"ZADD", "{rp:lb}:board", std::to_string(at_1000), key});
    }
    old.command({"HSET", "{rp:lb}:pace", "ann", now + " 0.000", "bob", now + " 5000.000"});
    // Written since by the new layout: its own pace wins over a leftover one.
    old.command({"HSET", "{rp:lb}:player", "cat", owner("cat") + now + " 300.000"});
    old.command({"HSET", "{rp:lb}:pace", "cat", now + " 9999.000"});
    for (int i = 0; i < kFillers; ++i) {
      std::string key = "p" + std::to_string(i);
      old.command({"HSET", "{rp:lb}:player", key, owner(key)});
      old.command({"HSET", "{rp:lb}:pace", key, now + " 7.000"});
    }
  }

  ScoreService::Settings settings;
  settings.writes_per_second = 0;
  settings.top_cache = {};
  settings.claims_per_hour = 0;
  settings.now_ms = [] { return kNow; };
  testing::ServiceUnderTest service(redis.socket(), settings);
  auto client = service.client();
  const struct {
    const char* key;
    const char* score;
    int status;
  } writes[] = {
      {"ann", "1001", 422},  // no coins left to add
      {"bob", "6000", 200},  // all 5,000 of them
      {"cat", "1400", 422},  // 400 of its own 300
      {"cat", "1300", 200},
  };
  for (const auto& w : writes)
    EXPECT_EQ(testing::put_value(*client, w.key, "S", w.score,
                                 "secret-of-" + std::string(w.key) + "-0123")
                  ->status,
              w.status)
        << w.key << " " << w.score;

  OldTable table(redis.socket());
  EXPECT_EQ(table.command({"EXISTS", "{rp:lb}:pace"}), "0");
  EXPECT_EQ(table.command({"HGET", "{rp:lb}:player", "bob"}), owner("bob") + now + " 0.000");
  EXPECT_EQ(table.command({"HGET", "{rp:lb}:player", "p0"}), owner("p0") + now + " 7.000");
  EXPECT_EQ(table.command({"HGET", "{rp:lb}:player", "p" + std::to_string(kFillers - 1)}),
            owner("p" + std::to_string(kFillers - 1)) + now + " 7.000");
}

}  // namespace
}  // namespace scores
