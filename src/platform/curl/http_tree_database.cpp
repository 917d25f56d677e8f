// The online score table's requests and the reading of their answers; the transport that
// carries them is the platform's (curl_transport.cpp, or fetch in a browser).

#include "platform/curl/http_tree_database.h"

#include <memory>
#include <optional>
#include <system_error>

#include "platform/cloud/answer_json.h"
#include "platform/cloud/key_escape.h"
#include "platform/core/log.h"

namespace engine {
namespace {

constexpr const char* kTable = "Leaderboard Scores";

bool is_score_field(const std::string& key) {
  return key == "S" || key == "C";
}

// A key as one path segment. Dots are unreserved, so "." and ".." would stay dot segments
// that name another path; their dots are escaped too.
std::string path_segment(const std::string& key) {
  std::string segment = escape_key(key);
  if (segment == "." || segment == "..") {
    std::string dots;
    for (size_t i = 0; i < segment.size(); ++i) dots += "%2E";
    return dots;
  }
  return segment;
}

}  // namespace

void HttpTreeDatabase::check_dependencies(StatusCallback done) {
  start("GET", "/health", {}, [this, done = std::move(done)](Reply& reply) {
    if (!reply.completed) {
      Log::error("Leaderboard service: health check failed: " + reply.error);
      return done(DependencyStatus::Unreachable);
    }
    if (reply.status == 503) return done(DependencyStatus::ServiceDown);
    struct Health {
      bool ok = false;
      std::string why;
    };
    auto health = std::make_shared<Health>();
    read_later(
        [health, status = reply.status, body = std::move(reply.body)] {
          const auto answer = parse_answer(body, health->why);
          if (!answer || !answer->is_object()) return;
          const auto found = answer->find("ok");
          health->ok =
              status == 200 && found != answer->end() && found->is_boolean() && found->get<bool>();
        },
        [health, status = reply.status, done] {
          if (!health->ok)
            Log::error("Leaderboard service: unexpected health answer (HTTP " +
                       std::to_string(status) + (health->why.empty() ? "" : ", " + health->why) +
                       ")");
          done(health->ok ? DependencyStatus::Available : DependencyStatus::Refused);
        });
  });
}

void HttpTreeDatabase::set_value(const TreePath& path, int64_t value) {
  if (path.size() != 3 || path[0] != kTable || !is_score_field(path[2])) {
    Log::error(
        "Leaderboard service: keeps only scores and countries; a write elsewhere is dropped");
    return;
  }
  const std::string field = path[2];
  start("PUT", "/scores/" + path_segment(path[1]) + "/" + field, std::to_string(value),
        [field](Reply& reply) {
          if (!reply.completed)
            Log::error("Leaderboard service: a " + field + " write was lost: " + reply.error);
          else if (reply.status != 200)
            Log::error("Leaderboard service: a " + field + " write was refused (HTTP " +
                       std::to_string(reply.status) + ")");
        });
}

void HttpTreeDatabase::get_value(const TreeQuery& query, ReadCallback done) {
  const bool supported = query.path.size() == 1 && query.path[0] == kTable &&
                         query.order_by_child == "S" && query.limit_to_last &&
                         *query.limit_to_last > 0;
  if (!supported) {
    Log::error("Leaderboard service: answers only the top scores by S; the read fails");
    refused_.push_back([done = std::move(done)] { done(false, DataSnapshot(kTable, nullptr)); });
    return;
  }
  start("GET", "/scores?orderBy=S&limitToLast=" + std::to_string(*query.limit_to_last), {},
        [this, query, done = std::move(done)](Reply& reply) {
          auto failed = [&](const std::string& why) {
            Log::error("Leaderboard service: the read failed: " + why);
            done(false, DataSnapshot(kTable, nullptr));
          };
          if (!reply.completed) return failed(reply.error);
          if (reply.status != 200) return failed("HTTP " + std::to_string(reply.status));
          struct Read {
            std::optional<nlohmann::ordered_json> children;
            std::string why;
          };
          auto read = std::make_shared<Read>();
          read_later(
              [read, query, body = std::move(reply.body)] {
                // The service's order is not trusted: ordered again here, its ties kept, and
                // only the children asked for are kept.
                static const std::vector<std::string> kFields = {"S", "C"};
                read->children = read_ordered_children(body, query, kFields, read->why);
              },
              [read, done] {
                if (!read->children) {
                  Log::error("Leaderboard service: the read failed: " + read->why);
                  return done(false, DataSnapshot(kTable, nullptr));
                }
                // No table yet, or an empty one.
                if (read->children->empty()) *read->children = nullptr;
                done(true, DataSnapshot(kTable, std::move(*read->children)));
              });
        });
}

bool HttpTreeDatabase::busy() const {
  return !transfers_.empty() || !refused_.empty() || !continuations_.empty();
}

void HttpTreeDatabase::read_later(std::function<void()> work, std::function<void()> then) {
  continuations_.push_back(std::move(then));
  {
    std::lock_guard lock(reader_mutex_);
    readings_.push_back(std::move(work));
  }
  if (!reader_.joinable() && !without_reader_) {
    try {
      reader_ = std::thread([this] { read_answers(); });
    } catch (const std::system_error&) {
      // A platform without threads (a browser page served without them): the answers are
      // read by the next deliver() instead, still after the frame that received them.
      without_reader_ = true;
    }
  }
  reader_wake_.notify_one();
}

void HttpTreeDatabase::read_answers() {
  std::unique_lock lock(reader_mutex_);
  for (;;) {
    reader_wake_.wait(lock, [this] { return stopping_ || !readings_.empty(); });
    if (stopping_) return;
    std::function<void()> work = std::move(readings_.front());
    readings_.pop_front();
    lock.unlock();
    work();
    work = nullptr;  // the answer's text is freed here too, not on the main thread
    lock.lock();
    ++read_;
  }
}

void HttpTreeDatabase::read_here() {
  std::deque<std::function<void()>> readings;
  {
    std::lock_guard lock(reader_mutex_);
    readings.swap(readings_);
  }
  for (auto& work : readings) {
    work();
    work = nullptr;
    std::lock_guard lock(reader_mutex_);
    ++read_;
  }
}

void HttpTreeDatabase::stop_reader() {
  {
    std::lock_guard lock(reader_mutex_);
    stopping_ = true;
  }
  reader_wake_.notify_all();
  if (reader_.joinable()) reader_.join();
}

void HttpTreeDatabase::deliver_read() {
  if (without_reader_) read_here();
  size_t read = 0;
  {
    std::lock_guard lock(reader_mutex_);
    std::swap(read, read_);
  }
  // Read in the order asked: the first `read` waiting continuations are ready.
  for (; read > 0; --read) {
    std::function<void()> then = std::move(continuations_.front());
    continuations_.pop_front();
    then();
  }
}

}  // namespace engine
