// The write script decides the writes of one call one after another: a call carrying many
// writes answers, and leaves the tables, as the same writes sent one call each.
#include "write_script.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "redis_server.h"

namespace scores {
namespace {

struct Write {
  char kind;
  std::string key;
  char owner;  // the owner hash is 32 of this byte; '-' makes a malformed one
  int64_t value;
  std::string address = "10.0.0.1";
  int64_t now = 1'000'000;
  int64_t claim_limit = 0;
  int64_t coins = 0;  // with the growth bound on: a first score of 50, 10 coins a second
  double burst = 0, rate = 0;
};

class Redis {
 public:
  explicit Redis(const std::string& socket) : context_(redisConnectUnix(socket.c_str())) {}
  ~Redis() { redisFree(context_); }
  Redis(const Redis&) = delete;
  Redis& operator=(const Redis&) = delete;

  // The reply's integers, or its strings, flattened.
  std::vector<std::string> call(const std::vector<std::string>& args) {
    redisReply* reply = support::command_argv(context_, args);
    std::vector<std::string> out;
    if (!reply) return {"no reply"};
    auto text = [](const redisReply* r) {
      if (r->type == REDIS_REPLY_INTEGER) return std::to_string(r->integer);
      if (r->type == REDIS_REPLY_NIL) return std::string("nil");
      return std::string(r->str, r->len);
    };
    if (reply->type == REDIS_REPLY_ARRAY) {
      for (size_t i = 0; i < reply->elements; ++i) out.push_back(text(reply->element[i]));
    } else {
      out.push_back(text(reply));
    }
    freeReplyObject(reply);
    return out;
  }

 private:
  redisContext* context_;
};

std::vector<std::string> script_call(const std::vector<Write>& writes) {
  std::vector<std::string> keys{"{rp:lb}:player", "{rp:lb}:board", "{rp:lb}:country",
                                "{rp:lb}:rates"};
  std::vector<std::string> args;
  for (const Write& w : writes) {
    std::string bucket = std::string("bucket-") + w.owner;
    keys.push_back("{rp:lb}:claims:" + w.address);
    keys.push_back("{rp:lb}:rate:" + bucket);
    std::string owner = w.owner == '-' ? std::string(31, 'x') : std::string(32, w.owner);
    for (std::string arg :
         {std::string(1, w.kind), w.key, owner, std::to_string(w.value), std::to_string(w.burst),
          std::to_string(w.rate), bucket, std::to_string(w.now), std::to_string(w.claim_limit),
          std::string("3600000"), std::string("50"), std::to_string(w.coins), std::string("1000")})
      args.push_back(arg);
  }
  std::vector<std::string> call{"EVAL", kWriteBatchLua, std::to_string(keys.size())};
  call.insert(call.end(), keys.begin(), keys.end());
  call.insert(call.end(), args.begin(), args.end());
  return call;
}

// What a player sees of the tables: the board highest first, the records and countries.
std::vector<std::string> tables(Redis& redis) {
  auto board = redis.call({"ZRANGE", "{rp:lb}:board", "0", "-1", "REV"});
  auto records = redis.call({"HGETALL", "{rp:lb}:player"});
  auto countries = redis.call({"HGETALL", "{rp:lb}:country"});
  std::vector<std::string> pairs;
  for (const auto* hash : {&records, &countries})
    for (size_t i = 0; i + 1 < hash->size(); i += 2)
      pairs.push_back((*hash)[i] + "=" + (*hash)[i + 1]);
  std::sort(pairs.begin(), pairs.end());
  board.insert(board.end(), pairs.begin(), pairs.end());
  return board;
}

TEST(WriteScriptTest, ACallOfManyWritesAnswersAsTheSameWritesOneCallEach) {
  const std::vector<Write> writes{
      {'S', "alice", 'a', 100},
      {'S', "bob", 'b', 100},  // ties at 100 rank in the order they came
      {'S', "carol", 'c', 100},
      {'S', "alice", 'a', 90},   // lower: the 100 stays
      {'S', "alice", 'a', 100},  // the same again: nothing changes
      {'S', "bob", 'a', 500},    // another's key
      {'S', "alice", 'a', 150},  // leaves the tie at 100
      {'S', "dave", 'd', 100},   // joins it after carol
      {'C', "erin", 'e', 7},     // a key claimed by its country
      {'S', "erin", 'e', 120},
      {'S', "gus", 'g', 10, "10.0.0.9", 1'000'000, 1},  // one claim an hour from .9
      {'S', "hank", 'h', 10, "10.0.0.9", 1'000'000, 1},
      {'C', "hank", 'h', 3, "10.0.0.9", 1'000'000, 1},
      {'S', "ivy", 'i', 1, "10.0.0.1", 1'000'000, 0, 0, 2, 0.001},  // two writes, barely refilled
      {'S', "ivy", 'i', 2, "10.0.0.1", 1'000'000, 0, 0, 2, 0.001},
      {'S', "ivy", 'i', 3, "10.0.0.1", 1'000'000, 0, 0, 2, 0.001},
      {'S', "jane", 'j', 40, "10.0.0.1", 1'000'000, 0, 10},   // within the first score
      {'S', "jane", 'j', 100, "10.0.0.1", 1'000'000, 0, 10},  // faster than play earns
      {'S', "jane", 'j', 100, "10.0.0.1", 1'010'000, 0, 10},  // ten seconds later it may
      {'S', "kim", '-', 10},
  };
  const std::vector<std::string> expected_answers{
      "200", "100", "200", "100", "200", "100", "409", "100", "200", "100",
      "403", "0",   "200", "150", "200", "100", "200", "7",   "200", "120",
      "200", "10",  "422", "1",   "422", "1",   "200", "1",   "200", "2",
      "429", "0",   "200", "40",  "422", "2",   "200", "100", "400", "0"};

  support::RedisServer one_by_one_server, together_server;
  Redis one_by_one(one_by_one_server.socket()), together(together_server.socket());
  std::vector<std::string> answers;
  for (const Write& write : writes) {
    auto answer = one_by_one.call(script_call({write}));
    answers.insert(answers.end(), answer.begin(), answer.end());
  }
  EXPECT_EQ(answers, expected_answers);
  EXPECT_EQ(together.call(script_call(writes)), expected_answers);

  auto expected_tables = tables(one_by_one);
  EXPECT_EQ(tables(together), expected_tables);
  ASSERT_GE(expected_tables.size(), 8u);
  const std::vector<std::string> ranking(expected_tables.begin(), expected_tables.begin() + 8);
  EXPECT_EQ(ranking, (std::vector<std::string>{"alice", "erin", "bob", "carol", "dave", "jane",
                                               "gus", "ivy"}));
  for (const char* address : {"{rp:lb}:claims:10.0.0.9", "{rp:lb}:claims:10.0.0.1"})
    EXPECT_EQ(together.call({"GET", address}), one_by_one.call({"GET", address})) << address;
}

// Buckets were keys of their own, "tokens:ms", expiring once full: a write reads such a
// bucket where it left off, and moves it into the set of buckets.
TEST(WriteScriptTest, ABucketOfTheOlderLayoutIsTakenOverWhereItLeftOff) {
  support::RedisServer server;
  Redis redis(server.socket());
  auto time = redis.call({"TIME"});
  ASSERT_EQ(time.size(), 2u);
  std::string now_ms = std::to_string(std::stoll(time[0]) * 1000 + std::stoll(time[1]) / 1000);
  // Burst 5, barely refilled: a drained bucket and one with a token and a half.
  redis.call({"SET", "{rp:lb}:rate:bucket-d", "0.000000:" + now_ms, "PX", "600000"});
  redis.call({"SET", "{rp:lb}:rate:bucket-h", "1.500000:" + now_ms, "PX", "600000"});
  auto limited = [](const char* key, char owner, int64_t value) {
    return Write{'S', key, owner, value, "10.0.0.1", 1'000'000, 0, 0, 5, 0.001};
  };

  EXPECT_EQ(redis.call(script_call({limited("drained", 'd', 1)})),
            (std::vector<std::string>{"429", "0"}));
  EXPECT_EQ(redis.call(script_call({limited("half", 'h', 1), limited("half", 'h', 2)})),
            (std::vector<std::string>{"200", "1", "429", "0"}));
  // Moved: the old keys are gone and the set holds both, still drained.
  EXPECT_EQ(redis.call({"EXISTS", "{rp:lb}:rate:bucket-d", "{rp:lb}:rate:bucket-h"}),
            (std::vector<std::string>{"0"}));
  EXPECT_EQ(redis.call({"ZRANGE", "{rp:lb}:rates", "0", "-1"}),
            (std::vector<std::string>{"bucket-h", "bucket-d"}));  // by when each is due
  EXPECT_EQ(redis.call(script_call({limited("drained", 'd', 1)})),
            (std::vector<std::string>{"429", "0"}));
  // One that cannot be read counts as full and goes, and the writes beside it are decided.
  redis.call({"SET", "{rp:lb}:rate:bucket-j", "junk", "PX", "600000"});
  EXPECT_EQ(redis.call(script_call({limited("junk", 'j', 1), limited("drained", 'd', 1)})),
            (std::vector<std::string>{"200", "1", "429", "0"}));
  EXPECT_EQ(redis.call({"EXISTS", "{rp:lb}:rate:bucket-j"}), (std::vector<std::string>{"0"}));
  // A secret with no bucket anywhere has its whole burst.
  std::vector<Write> fresh(6, limited("fresh", 'f', 0));
  for (int i = 0; i < 6; ++i) fresh[i].value = i + 1;
  EXPECT_EQ(redis.call(script_call(fresh)),
            (std::vector<std::string>{"200", "1", "200", "2", "200", "3", "200", "4", "200", "5",
                                      "429", "0"}));
}

}  // namespace
}  // namespace scores
