// A Redis that answers but cannot serve (loading its data after a restart) is an outage: the
// log says so once when it starts and once when it ends, not once per request.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "redis_store.h"
#include "secret_hash.h"

namespace scores {
namespace {

// Speaks just enough of the Redis protocol on a Unix socket: every command read is answered
// with `answer`, which the test may change.
class FakeRedis {
 public:
  explicit FakeRedis(const std::string& path) : path_(path) {
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0)
      throw std::runtime_error("cannot listen on " + path);
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeRedis() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  void answer(std::string text) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(text);
  }

 private:
  void serve() {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    while (!stop_) {
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (size_t i = fds.size(); i-- > 0;) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        if (i == 0) {
          fds.push_back({accept(listener_, nullptr, nullptr), POLLIN, 0});
          continue;
        }
        char buffer[4096];
        // hiredis sends a command in one piece and waits for its answer.
        if (read(fds[i].fd, buffer, sizeof buffer) <= 0) {
          close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        std::lock_guard lock(mutex_);
        if (write(fds[i].fd, answer_.data(), answer_.size()) < 0) continue;
      }
    }
    for (size_t i = 1; i < fds.size(); ++i) close(fds[i].fd);
  }

  std::string path_;
  int listener_ = -1;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::string answer_ = "-LOADING Redis is loading the dataset in memory\r\n";
  std::thread thread_;
};

int count_lines_with(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

TEST(RedisOutageTest, ALoadingRedisIsOneOutageLoggedOnceWithTheRequestsItRefused) {
  std::string folder = (std::filesystem::temp_directory_path() / "rp-outage-XXXXXX").string();
  ASSERT_TRUE(mkdtemp(folder.data()));
  const std::string socket_path = folder + "/redis.sock";
  {
    FakeRedis redis(socket_path);
    RedisStore::Options options;
    options.socket = socket_path;
    RedisStore store(options);
    const std::string owner = SecretHash::of("outage-secret-0123456789");

    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(store.write_score("ann", owner, 100 + i).status, RedisStore::Status::Unavailable);
      EXPECT_FALSE(store.top(10));
    }
    EXPECT_FALSE(store.ping());
    redis.answer("+PONG\r\n");
    EXPECT_TRUE(store.ping());
    EXPECT_TRUE(store.ping());
    std::string log = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(count_lines_with(log, "\n"), 2) << log;
    EXPECT_EQ(count_lines_with(log, "redis unavailable: LOADING"), 1) << log;
    EXPECT_EQ(count_lines_with(log, "reachable again (41 requests refused"), 1) << log;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace scores
