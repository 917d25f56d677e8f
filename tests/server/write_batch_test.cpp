// Concurrent writes through one store go out together, one pipeline with one WAIT after it,
// and each writer gets its own script's answer back.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "redis_server.h"
#include "redis_store.h"
#include "secret_hash.h"

namespace scores {
namespace {

long wait_calls(const std::string& socket) {
  redisContext* context = redisConnectUnix(socket.c_str());
  auto* reply = static_cast<redisReply*>(redisCommand(context, "INFO commandstats"));
  std::string text = reply && reply->str ? std::string(reply->str, reply->len) : "";
  if (reply) freeReplyObject(reply);
  redisFree(context);
  size_t at = text.find("cmdstat_wait:calls=");
  return at == std::string::npos ? 0 : std::stol(text.substr(at + 19));
}

TEST(WriteBatchTest, ConcurrentWritesShareOnePipelineAndOneWait) {
  constexpr int kWriters = 16;
  support::RedisServer redis;
  RedisStore::Options options;
  options.socket = redis.socket();
  // No replica listens, so every WAIT runs out its time-out: writes queue up behind it.
  options.wait_replicas = 1;
  options.wait_timeout = std::chrono::milliseconds(300);
  RedisStore store(options);
  ASSERT_TRUE(store.migrate());

  std::vector<RedisStore::WriteResult> results(kWriters, {RedisStore::Status::Stored});
  std::latch start(kWriters);
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] {
      start.arrive_and_wait();
      results[w] = store.write_score("batch," + std::to_string(w),
                                     SecretHash::of("batch-secret-0123456789-" + std::to_string(w)),
                                     100 + w);
    });
  for (auto& writer : writers) writer.join();

  for (int w = 0; w < kWriters; ++w) {
    // Not confirmed (no replica), and the value is this writer's own, not a neighbour's.
    EXPECT_EQ(results[w].status, RedisStore::Status::Unconfirmed) << w;
    EXPECT_EQ(results[w].value, 100 + w) << w;
  }
  long waits = wait_calls(redis.socket());
  EXPECT_GE(waits, 1);
  EXPECT_LT(waits, kWriters / 2) << "writes were not batched";
  auto top = store.top(100);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->size(), static_cast<size_t>(kWriters));
}

}  // namespace
}  // namespace scores
