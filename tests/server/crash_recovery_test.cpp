// Kills Redis and the service with SIGKILL at random moments while players write, then
// checks that every write that was answered 200 is still in the table.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "child_process.h"
#include "redis_server.h"
#include "support/service_under_test.h"

namespace scores {
namespace {

using namespace std::chrono_literals;

// 4 writers with 5 players each make 20 players, which fits well within the 100 rows read at the
// end.
constexpr int kWriters = 4;
constexpr int kPlayersPerWriter = 5;
constexpr int kKillCycles = 10;
constexpr int kMaxWritesPerWriter = 400;

// Runs the service binary as a child process that can be killed and started again while the
// writers keep asking for its port.
class ServiceProcess {
 public:
  ServiceProcess(std::string redis_socket, const std::string& log)
      : port_(support::free_loopback_port()), redis_socket_(std::move(redis_socket)), log_(log) {}

  int port() const { return port_; }

  // Starts it on the port it had; when another program took that port in between (the child
  // exits at once as it cannot listen), on a fresh one, which the writers then follow.
  void start() {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (attempt > 0) port_ = support::free_loopback_port();
      process_ = std::make_unique<support::ChildProcess>(
          std::vector<std::string>{RP_SCORES_BINARY, "--port", std::to_string(port_),
                                   "--redis-socket", redis_socket_, "--write-rate", "0",
                                   "--claims-per-hour", "0", "--threads", "16"},
          log_);
      httplib::Client client("127.0.0.1", port_);
      client.set_connection_timeout(0, 200'000);
      for (int i = 0; i < 250; ++i) {  // at most ~5 s
        if (client.Get("/health")) return;
        // A dead child will not answer any more, so the wait is cut short and the next attempt
        // takes a new port.
        if (!process_->alive()) break;
        std::this_thread::sleep_for(20ms);
      }
    }
    throw std::runtime_error("the service does not answer; see " + log_);
  }
  // Dropping the child object ends the process, and start() later puts a new one in its place.
  void kill() { process_.reset(); }

 private:
  // Atomic because the writer threads read it while start() may change it on the main thread.
  std::atomic<int> port_;
  std::string redis_socket_;
  std::string log_;
  std::unique_ptr<support::ChildProcess> process_;
};

struct PlayerRecord {
  // -1 means no score was acknowledged yet; real scores start at 1.
  int acked_score = -1;
  std::vector<int> possible_countries;  // the last acknowledged one and every later attempt
};

TEST(CrashRecoveryTest, AcknowledgedWritesSurviveKillNineOfRedisAndService) {
  support::RedisServer redis;
  ServiceProcess service(redis.socket(), (redis.folder() / "service.log").string());
  service.start();

  std::atomic<bool> stop = false;
  std::atomic<int> acknowledged = 0;
  std::mutex records_mutex;
  std::map<std::string, PlayerRecord> records;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      int port = 0;
      std::unique_ptr<httplib::Client> connection;
      const std::string secret = "crash-writer-" + std::to_string(w) + "-0123456789";
      for (int n = 0; n < kMaxWritesPerWriter && !stop; ++n) {
        // Each writer has its own players, so no two threads compete for a key. Writer 2 at n = 7
        // writes player "p2,2" with score 8 and country 7.
        const std::string key =
            "p" + std::to_string(w) + "," + std::to_string(n % kPlayersPerWriter);
        const int score = n + 1;
        const int country = n % 200;
        // Starts at 0, so the first round always connects. Later a new client is made only when
        // the service has moved.
        if (port != service.port()) {
          port = service.port();
          connection = std::make_unique<httplib::Client>("127.0.0.1", port);
          connection->set_connection_timeout(0, 200'000);
          connection->set_read_timeout(2, 0);
        }
        httplib::Client& client = *connection;
        {
          std::lock_guard lock(records_mutex);
          // Noted before sending, because a kill can lose the answer to a write that was stored
          // all the same.
          records[key].possible_countries.push_back(country);
        }
        auto s = testing::put_value(client, key, "S", std::to_string(score), secret);
        auto c = testing::put_value(client, key, "C", std::to_string(country), secret);
        // Taken only after both requests, so a slow or dead service does not make the writers wait
        // for each other.
        std::lock_guard lock(records_mutex);
        PlayerRecord& record = records[key];
        if (s && s->status == 200) {
          record.acked_score = std::max(record.acked_score, score);
          ++acknowledged;
        }
        if (c && c->status == 200) {
          // An acknowledged country replaces the earlier candidates, as this writer sends its
          // requests one after another.
          record.possible_countries = {country};
          ++acknowledged;
        }
        if (!s || !c) std::this_thread::sleep_for(5ms);  // the service is down: do not spin
      }
    });
  }

  // A fixed seed repeats the same victims and pauses, though the moment a kill hits a request
  // still varies.
  std::mt19937 random(20261224);
  for (int cycle = 0; cycle < kKillCycles; ++cycle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50 + random() % 200));
    int victim = static_cast<int>(random() % 3);  // 0 Redis, 1 the service, 2 both
    if (victim != 1) redis.stop(SIGKILL);
    if (victim != 0) service.kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 50));
    // Redis comes back first, so the service finds it when it starts.
    if (victim != 1) redis.start();
    if (victim != 0) service.start();
  }
  stop = true;
  // With the writers finished, the records can be read below without the lock.
  for (auto& writer : writers) writer.join();

  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(5, 0);
  auto result = testing::get_top(client, 100);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200);
  auto table = nlohmann::json::parse(result->body);
  int lost = 0;
  for (const auto& [key, record] : records) {
    if (record.acked_score < 0) continue;
    // A higher score is fine: scores for a key only rise, and an unanswered later write may have
    // been stored. Countries have no such order, so they are compared with the list of candidates.
    bool score_kept = table.contains(key) && table[key]["S"].get<int>() >= record.acked_score;
    bool country_kept = false;
    if (table.contains(key) && table[key].contains("C"))
      for (int c : record.possible_countries) country_kept |= table[key]["C"].get<int>() == c;
    if (!score_kept) ++lost;
    if (!country_kept) ++lost;
    EXPECT_TRUE(score_kept && country_kept) << key << ": " << table[key].dump();
  }
  std::cout << acknowledged << " acknowledged writes across " << kKillCycles << " kill cycles, "
            << lost << " lost\n";
  // Without a single acknowledged write, the check for losses would pass while proving nothing.
  EXPECT_GT(acknowledged, 0);
  EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace scores
