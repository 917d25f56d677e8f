// Concurrent writes through one store go out together, one pipeline with one WAIT after it,
// and each writer gets its own script's answer back.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <unistd.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_http.h"
#include "redis_server.h"
#include "redis_store.h"
#include "secret_hash.h"
#include "support/service_under_test.h"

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

// A sample's value in the store's /metrics lines, or -1 when it is missing.
double sample(const std::string& metrics, const std::string& name) {
  size_t at = metrics.find("\n" + name + " ");
  return at == std::string::npos ? -1 : std::stod(metrics.substr(at + name.size() + 2));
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
  // The metrics count every write in one of the batches (each with a WAIT of its own, the
  // first with two: it met NOSCRIPT and went again) and their time in Redis: each waited out
  // its WAIT.
  std::string metrics = store.metrics_text();
  double batches = sample(metrics, "rp_scores_write_batch_seconds_count");
  EXPECT_EQ(sample(metrics, "rp_scores_write_batch_writes_total"), kWriters);
  EXPECT_GE(batches, 1);
  EXPECT_LE(batches, waits);
  EXPECT_GE(sample(metrics, "rp_scores_write_batch_seconds_sum"), 0.29 * batches);
  auto top = store.top(100);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->size(), static_cast<size_t>(kWriters));
}

TEST(WriteBatchTest, AfterRedisLostItsScriptsABatchIsSentAgainOnceNotWriteByWrite) {
  constexpr int kWriters = 16;
  support::RedisServer redis;
  RedisStore::Options options;
  options.socket = redis.socket();
  options.wait_replicas = 1;  // no replica: each pipeline's WAIT runs out its 300 ms
  options.wait_timeout = std::chrono::milliseconds(300);
  RedisStore store(options);
  auto write = [&](int w) {
    return store.write_score("lost," + std::to_string(w),
                             SecretHash::of("lost-secret-0123456789-" + std::to_string(w)),
                             100 + w);
  };
  ASSERT_EQ(write(0).status, RedisStore::Status::Unconfirmed);  // the script is loaded now
  long waits_before = wait_calls(redis.socket());

  // One write holds the pipeline in its WAIT while Redis forgets its scripts (as a restarted
  // or newly promoted Redis has) and the others queue behind it: they go out as one pipeline
  // that meets NOSCRIPT throughout.
  std::vector<RedisStore::WriteResult> results(kWriters, {RedisStore::Status::Stored});
  std::thread first([&] { results[1] = write(1); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  redisContext* context = redisConnectUnix(redis.socket().c_str());
  freeReplyObject(redisCommand(context, "SCRIPT FLUSH"));
  redisFree(context);
  std::vector<std::thread> writers;
  for (int w = 2; w < kWriters; ++w) writers.emplace_back([&, w] { results[w] = write(w); });
  first.join();
  for (auto& writer : writers) writer.join();

  for (int w = 1; w < kWriters; ++w) {
    EXPECT_EQ(results[w].status, RedisStore::Status::Unconfirmed) << w;
    EXPECT_EQ(results[w].value, 100 + w) << w;
  }
  EXPECT_LT(wait_calls(redis.socket()) - waits_before, kWriters / 2)
      << "the writes that met NOSCRIPT were sent again one by one";
  auto top = store.top(100);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->size(), static_cast<size_t>(kWriters));
}

TEST(WriteBatchTest, AServiceStoppedWhileAWriteWaitsOnRedisFinishesItFirst) {
  support::RedisServer redis;
  RedisStore::Options options;
  options.socket = redis.socket();
  options.wait_replicas = 1;  // no replica: the write's pipeline waits out its WAIT
  options.wait_timeout = std::chrono::milliseconds(500);
  ScoreService::Settings settings;
  settings.writes_per_second = 0;
  auto service = std::make_unique<testing::ServiceUnderTest>(options, settings);
  int fd = support::connect_loopback(service->port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(support::send_all(fd,
                                "PUT /scores/stop,1/S HTTP/1.1\r\nHost: x\r\n"
                                "Authorization: Bearer stop-secret-0123456789\r\n"
                                "Content-Length: 3\r\n\r\n123"));
  // Stopped while the write is in Redis: its answer comes back to a server that must still be
  // there (and to a service whose cache it updates), and the write itself is carried out.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  service.reset();
  close(fd);
  RedisStore::Options plain;
  plain.socket = redis.socket();
  RedisStore store(plain);
  auto top = store.top(10);
  ASSERT_TRUE(top);
  ASSERT_EQ(top->size(), 1u);
  EXPECT_EQ(top->front().score, 123);
}

}  // namespace
}  // namespace scores
