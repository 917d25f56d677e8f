// The score service on a replicated Redis watched by Sentinels, and behind HAProxy: faults
// staged under load (kill -9 and SIGSTOP of the primary, a replica stopped, an instance
// killed), after which every write that was answered 200 must be in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "load_balancer.h"
#include "replicated_redis.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

RedisStore::Options through_sentinels(const support::ReplicatedRedis& redis, int wait_replicas,
                                      std::chrono::milliseconds wait_timeout = 1000ms) {
  RedisStore::Options options;
  for (int port : redis.sentinel_ports()) options.sentinels.push_back({"127.0.0.1", port});
  options.master_name = support::ReplicatedRedis::kMasterName;
  options.wait_replicas = wait_replicas;
  options.wait_timeout = wait_timeout;
  return options;
}

ScoreService::Settings unlimited() {
  ScoreService::Settings settings;
  settings.writes_per_second = 0;  // the writers replay many levels a second
  settings.claims_per_hour = 0;    // from one address
  settings.level_coins = 0;
  settings.top_cache = 0ms;  // every read goes to Redis
  return settings;
}

bool eventually(std::chrono::milliseconds limit, const auto& done) {
  auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

// The stored S of `key` as the service reads it (-1: not listed), once it answers.
int stored_score(httplib::Client& client, const std::string& key) {
  int score = -2;
  eventually(15s, [&] {
    auto result = testing::get_top(client, 100);
    if (!result || result->status != 200) return false;
    auto table = nlohmann::json::parse(result->body);
    score = table.contains(key) ? table[key]["S"].get<int>() : -1;
    return true;
  });
  return score;
}

// Writers that send score/country pairs for a few players each, as fast as the service
// answers, and remember what was acknowledged.
class Writers {
 public:
  static constexpr int kWriters = 4;
  static constexpr int kPlayersPerWriter = 5;

  explicit Writers(int port) {
    for (int w = 0; w < kWriters; ++w) threads_.emplace_back([this, port, w] { run(port, w); });
  }
  ~Writers() { stop(); }

  void stop() {
    stop_ = true;
    for (auto& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  int acknowledged() const { return acknowledged_; }
  Clock::time_point last_ack() const {
    std::lock_guard lock(mutex_);
    return last_ack_;
  }
  // The longest time in which no write was acknowledged.
  std::chrono::milliseconds longest_gap() const {
    std::lock_guard lock(mutex_);
    auto times = ack_times_;
    std::sort(times.begin(), times.end());
    Clock::duration longest{};
    for (size_t i = 1; i < times.size(); ++i) longest = std::max(longest, times[i] - times[i - 1]);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
  }
  // Writes acknowledged strictly after `since`.
  int acknowledged_after(Clock::time_point since) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto at : ack_times_) n += at > since;
    return n;
  }

  // The writes answered 200 that the table no longer holds, with a line for each.
  int lost(httplib::Client& client) const {
    auto result = testing::get_top(client, 100);
    if (!result || result->status != 200) {
      ADD_FAILURE() << "the table cannot be read";
      return -1;
    }
    auto table = nlohmann::json::parse(result->body);
    std::lock_guard lock(mutex_);
    int lost = 0;
    for (const auto& [key, record] : records_) {
      if (record.acked_score >= 0 &&
          !(table.contains(key) && table[key]["S"].get<int>() >= record.acked_score)) {
        ++lost;
        ADD_FAILURE() << key << ": S " << record.acked_score << " acknowledged, table has "
                      << (table.contains(key) ? table[key].dump() : "nothing");
      }
      if (!record.country_acked) continue;
      bool kept = false;
      if (table.contains(key) && table[key].contains("C"))
        for (int c : record.possible_countries) kept |= table[key]["C"].get<int>() == c;
      if (!kept) {
        ++lost;
        ADD_FAILURE() << key << ": C acknowledged, table has "
                      << (table.contains(key) ? table[key].dump() : "nothing");
      }
    }
    return lost;
  }

 private:
  struct Record {
    int acked_score = -1;
    bool country_acked = false;
    std::vector<int> possible_countries;  // the last acknowledged one and every later attempt
  };

  void run(int port, int w) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(0, 300'000);
    client.set_read_timeout(8, 0);  // longer than the service's worst case in a failover
    const std::string secret = "failover-writer-" + std::to_string(w) + "-0123456789";
    for (int n = 0; n < 100000 && !stop_; ++n) {
      const std::string key = "f" + std::to_string(w) + "," + std::to_string(n % kPlayersPerWriter);
      const int score = n + 1;
      const int country = n % 200;
      {
        std::lock_guard lock(mutex_);
        records_[key].possible_countries.push_back(country);
      }
      auto s = testing::put_value(client, key, "S", std::to_string(score), secret);
      auto c = testing::put_value(client, key, "C", std::to_string(country), secret);
      auto now = Clock::now();
      std::lock_guard lock(mutex_);
      Record& record = records_[key];
      if (s && s->status == 200) {
        record.acked_score = std::max(record.acked_score, score);
        ++acknowledged_;
        ack_times_.push_back(now);
        last_ack_ = now;
      }
      if (c && c->status == 200) {
        record.possible_countries = {country};
        record.country_acked = true;
        ++acknowledged_;
        ack_times_.push_back(now);
        last_ack_ = now;
      }
      bool failed = !s || s->status != 200 || !c || c->status != 200;
      if (failed) std::this_thread::sleep_for(10ms);  // no primary: do not spin
    }
  }

  std::atomic<bool> stop_ = false;
  std::atomic<int> acknowledged_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, Record> records_;
  std::vector<Clock::time_point> ack_times_;
  Clock::time_point last_ack_{};
  std::vector<std::thread> threads_;
};

TEST(FailoverTest, KillNineOfThePrimaryTenTimesLosesNoAcknowledgedWrite) {
  constexpr int kKills = 10;
  support::ReplicatedRedis redis;
  testing::ServiceUnderTest service(through_sentinels(redis, 1), unlimited());
  Writers writers(service.port());
  ASSERT_TRUE(eventually(10s, [&] { return writers.acknowledged() > 20; }));

  auto last_kill = Clock::now() - 1h;
  for (int kill = 0; kill < kKills; ++kill) {
    auto primary = redis.primary();
    ASSERT_TRUE(primary) << "kill " << kill;
    // Sentinel starts no second failover of one set within twice its failover time-out.
    std::this_thread::sleep_until(last_kill + 2 * redis.options().failover_timeout + 300ms);
    auto killed_at = Clock::now();
    last_kill = killed_at;
    redis.kill(*primary);
    ASSERT_TRUE(eventually(20s,
                           [&] {
                             auto now_primary = redis.primary();
                             return now_primary && *now_primary != *primary;
                           }))
        << "no replica promoted after kill " << kill;
    // Writes come back: the service has followed the promoted replica.
    auto promoted_at = Clock::now();
    ASSERT_TRUE(eventually(20s, [&] { return writers.acknowledged_after(promoted_at) > 0; }))
        << "no write acknowledged after kill " << kill;
    redis.restart(*primary);
    ASSERT_TRUE(redis.wait_healthy(20s)) << "the set did not heal after kill " << kill;
  }
  std::this_thread::sleep_for(200ms);
  writers.stop();

  auto client = service.client();
  int lost = writers.lost(*client);
  auto longest_outage = writers.longest_gap();
  std::cout << writers.acknowledged() << " acknowledged writes across " << kKills
            << " kill -9 of the primary, " << lost << " lost; longest time without a primary "
            << longest_outage.count() << " ms\n";
  ::testing::Test::RecordProperty("longest_outage_ms", static_cast<int>(longest_outage.count()));
  EXPECT_EQ(lost, 0);
  // Still serving without a restart.
  auto result = testing::put_value(*client, "after,kills", "S", "1", "failover-final-0123456789");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
}

// The primary takes a write that no replica has yet, then its machine is gone: the primary is
// killed, and so are the replicas, which had frozen before they read it (a lost machine takes
// its socket buffers with it). With WAIT switched off that write was acknowledged and is gone
// after the failover; with WAIT it was never acknowledged.
TEST(FailoverTest, WithoutWaitAnAcknowledgedWriteIsLostInAFailover) {
  struct Case {
    int wait_replicas;
    int expected_status;
  };
  for (Case c : {Case{0, 200}, Case{1, 503}}) {
    SCOPED_TRACE("wait_replicas " + std::to_string(c.wait_replicas));
    support::ReplicatedRedis::Options options;
    options.min_replicas_to_write = 0;  // only WAIT guards the write here
    support::ReplicatedRedis redis(options);
    testing::ServiceUnderTest service(through_sentinels(redis, c.wait_replicas, 300ms),
                                      unlimited());
    auto client = service.client();
    const std::string secret = "wait-case-0123456789";
    // With WAIT a busy machine may let the replicas' answer miss the short time-out: the
    // game repeats a write answered 503, and so does this.
    ASSERT_TRUE(eventually(10s, [&] {
      auto first = testing::put_value(*client, "w,1", "S", "1", secret);
      return first && first->status == 200;
    }));
    ASSERT_TRUE(redis.wait_healthy(5s));
    auto primary = redis.primary();
    ASSERT_TRUE(primary);
    std::vector<size_t> replicas;
    for (size_t node = 0; node < redis.nodes(); ++node)
      if (node != *primary) replicas.push_back(node);
    // Whichever replica is promoted must hold the first write, so that what it lacks is the
    // second alone: every replica has applied it before they freeze.
    ASSERT_TRUE(eventually(10s, [&] {
      return std::all_of(replicas.begin(), replicas.end(), [&](size_t node) {
        return !redis.query(redis.node_port(node), {"ZSCORE", "{rp:lb}:board", "w,1"}).empty();
      });
    })) << "a replica never received the first write";
    for (size_t node : replicas) redis.freeze(node);
    auto second = testing::put_value(*client, "w,1", "S", "2", secret);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, c.expected_status);
    redis.kill(*primary);
    for (size_t node : replicas) {
      redis.kill(node);
      redis.restart_following(node, redis.node_port(*primary));
    }
    ASSERT_TRUE(redis.wait_healthy(30s, 1));
    // The promoted replica never had the second write.
    EXPECT_EQ(stored_score(*client, "w,1"), 1);
  }
}

TEST(FailoverTest, WritesGoOnWithOneReplicaStoppedAndStopWithBoth) {
  support::ReplicatedRedis redis;
  testing::ServiceUnderTest service(through_sentinels(redis, 1, 500ms), unlimited());
  auto client = service.client();
  const std::string secret = "replica-stop-0123456789";
  auto primary = redis.primary();
  ASSERT_TRUE(primary);
  std::vector<size_t> replicas;
  for (size_t node = 0; node < redis.nodes(); ++node)
    if (node != *primary) replicas.push_back(node);

  redis.kill(replicas[0]);
  for (int score = 1; score <= 20; ++score) {
    auto result = testing::put_value(*client, "r,1", "S", std::to_string(score), secret);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << "score " << score << ": " << result->body;
  }
  // The remaining replica has them all.
  EXPECT_EQ(redis.query(redis.node_port(replicas[1]), {"ZCARD", "{rp:lb}:board"}), "1");

  // With no replica left a write is not acknowledged, but answered at once with 503.
  redis.kill(replicas[1]);
  auto result = testing::put_value(*client, "r,1", "S", "21", secret);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 503);
  EXPECT_EQ(result->get_header_value("Retry-After"), "1");
}

TEST(FailoverTest, FrozenPrimaryAcknowledgesNothingAndTheServiceFollowsTheNewOne) {
  support::ReplicatedRedis redis;
  testing::ServiceUnderTest service(through_sentinels(redis, 1), unlimited());
  Writers writers(service.port());
  ASSERT_TRUE(eventually(10s, [&] { return writers.acknowledged() > 20; }));
  auto primary = redis.primary();
  ASSERT_TRUE(primary);
  redis.freeze(*primary);
  auto frozen_at = Clock::now();
  // Longer than the failover: the writers must be served by the promoted replica meanwhile.
  ASSERT_TRUE(eventually(20s, [&] {
    auto now_primary = redis.primary();
    return now_primary && *now_primary != *primary && writers.acknowledged_after(frozen_at) > 10;
  })) << "no failover while the primary was frozen";
  std::this_thread::sleep_for(1s);
  redis.thaw(*primary);
  // The old primary comes back, refuses writes (no replica of its own) and is made a replica.
  ASSERT_TRUE(redis.wait_healthy(30s));
  std::this_thread::sleep_for(300ms);
  writers.stop();
  auto client = service.client();
  EXPECT_EQ(writers.lost(*client), 0);
}

// Three instances behind HAProxy with TLS: one is killed, and once HAProxy's health check has
// seen it go, no read fails.
TEST(FailoverTest, KilledInstanceIsRoutedAroundByTheLoadBalancer) {
  support::ReplicatedRedis redis;
  std::vector<std::string> options{"--write-rate", "0", "--claims-per-hour", "0", "--level-coins",
                                   "0", "--threads", "16", "--wait-replicas", "1",
                                   "--sentinel-master", support::ReplicatedRedis::kMasterName,
                                   // HAProxy carries every player: its address is not capped
                                   "--trusted-proxy", "127.0.0.1"};
  for (int port : redis.sentinel_ports())
    options.insert(options.end(), {"--sentinel", "127.0.0.1:" + std::to_string(port)});
  std::vector<std::unique_ptr<support::ServiceInstance>> instances;
  std::vector<int> ports;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(std::make_unique<support::ServiceInstance>(
        RP_SCORES_BINARY, options,
        (redis.folder() / ("service" + std::to_string(i) + ".log")).string()));
    instances.back()->start();
    ports.push_back(instances.back()->port());
  }
  support::LoadBalancer balancer(ports);
  auto all_up = [&] {
    auto states = balancer.instance_states();
    return states.size() == 3 && std::all_of(states.begin(), states.end(), [](const auto& s) {
             return s.second.starts_with("UP");
           });
  };
  ASSERT_TRUE(eventually(10s, all_up));

  auto tls_client = [&] {
    auto client =
        std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(balancer.port()));
    client->set_ca_cert_path(balancer.ca_file().c_str());
    client->enable_server_certificate_verification(true);
    client->set_connection_timeout(2, 0);
    client->set_read_timeout(8, 0);
    client->set_url_encode(false);
    return client;
  };
  {
    // The certificate is checked: a client that does not know the test CA is refused.
    httplib::Client stranger("https://127.0.0.1:" + std::to_string(balancer.port()));
    stranger.enable_server_certificate_verification(true);
    stranger.set_ca_cert_path("/nonexistent/ca.pem");
    stranger.set_connection_timeout(2, 0);
    EXPECT_FALSE(stranger.Get("/health"));
  }
  auto client = tls_client();
  auto written = testing::put_value(*client, "lb,1", "S", "7", "balancer-writer-0123456789");
  ASSERT_TRUE(written);
  ASSERT_EQ(written->status, 200) << written->body;
  // HAProxy turns away an oversized body before it reaches an instance.
  auto oversized =
      testing::put_value(*client, "lb,1", "S", std::string(100, '1'), "balancer-writer-0123456789");
  ASSERT_TRUE(oversized);
  EXPECT_EQ(oversized->status, 413);

  instances[1]->kill();
  ASSERT_TRUE(eventually(10s, [&] {
    auto states = balancer.instance_states();
    return states.count(ports[1]) && !states[ports[1]].starts_with("UP");
  })) << "HAProxy did not notice the killed instance";
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    // A fresh connection now and then, so more than one connection's routing is seen.
    if (i % 20 == 0) client = tls_client();
    auto result = testing::get_top(*client, 10);
    failed += !result || result->status != 200 || result->body.find("lb,1") == std::string::npos;
  }
  EXPECT_EQ(failed, 0);
}

}  // namespace
}  // namespace scores
