// The online score table's requests and the reading of their answers; the transport that
// carries them is the platform's (curl_transport.cpp, or fetch in a browser).

#include "platform/curl/http_tree_database.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/cloud/answer_json.h"
#include "platform/cloud/key_escape.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Whether `text` is a decimal number from 0 to 255 as an address part.
bool address_part(std::string_view text) {
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= 255;
}

// Whether the authority (host and port, of "http://host:port/...") names this machine.
// Deliberately narrow: localhost, 127.x.y.z as four decimal parts and [::1], each with an
// optional port; user information, other spellings of an address and names that end in
// "localhost" are not this machine here.
bool names_this_machine(std::string_view authority) {
  std::string host;
  if (authority.starts_with("[")) {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(0, close + 1);
    authority.remove_prefix(close + 1);
  } else {
    const size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    authority.remove_prefix(colon == std::string_view::npos ? authority.size() : colon);
  }
  if (!authority.empty()) {  // a port: ":" and digits
    if (authority.size() < 2 || authority.size() > 6 || authority[0] != ':') return false;
    for (char c : authority.substr(1))
      if (c < '0' || c > '9') return false;
  }
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  std::string_view rest = host;
  for (int part = 0; part < 4; ++part) {
    const size_t dot = rest.find('.');
    const std::string_view piece = rest.substr(0, dot);
    if (!address_part(piece) || (part == 0 && piece != "127")) return false;
    if (part < 3) {
      if (dot == std::string_view::npos) return false;
      rest.remove_prefix(dot + 1);
    } else if (dot != std::string_view::npos) {
      return false;
    }
  }
  return true;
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

void HttpTreeDatabase::refuse_plain_http_elsewhere() {
  constexpr std::string_view kPlain = "http://";
  const std::string_view url = options_.base_url;
  if (url.size() < kPlain.size()) return;
  std::string scheme(url.substr(0, kPlain.size()));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != kPlain) return;
  std::string_view authority = url.substr(kPlain.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (names_this_machine(authority)) return;
  // Neither the address (it may hold a password) nor the secret goes into the log.
  unavailable_ =
      "plain http to another machine would carry this installation's secret unencrypted; the "
      "service is used only over https, or over http to this machine";
  Log::error("Leaderboard service: " + unavailable_ + "; the online leaderboard is off");
}

void HttpTreeDatabase::refuse(std::string why, Finish finish) {
  refused_.push_back([why = std::move(why), finish = std::move(finish)]() mutable {
    Reply reply;
    reply.error = std::move(why);
    finish(reply);
  });
}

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
  const GameIdentity::ScoreTable& table = options_.table;
  if (path.size() != 3 || table.name.empty() || path[0] != table.name ||
      !table.has_field(path[2])) {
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
  const GameIdentity::ScoreTable& table = options_.table;
  const std::string& order_by = table.order_by();
  const bool supported = query.path.size() == 1 && !table.name.empty() &&
                         query.path[0] == table.name && !order_by.empty() &&
                         query.order_by_child == order_by && query.limit_to_last &&
                         *query.limit_to_last > 0;
  const std::string name = table.name;
  if (!supported) {
    Log::error("Leaderboard service: answers only the top scores by " + order_by +
               "; the read fails");
    refused_.push_back(
        [name, done = std::move(done)] { done(false, DataSnapshot(name, nullptr)); });
    return;
  }
  start("GET",
        "/scores?orderBy=" + path_segment(order_by) +
            "&limitToLast=" + std::to_string(*query.limit_to_last),
        {}, [this, query, name, done = std::move(done)](Reply& reply) {
          auto failed = [&](const std::string& why) {
            Log::error("Leaderboard service: the read failed: " + why);
            done(false, DataSnapshot(name, nullptr));
          };
          if (!reply.completed) return failed(reply.error);
          if (reply.status != 200) return failed("HTTP " + std::to_string(reply.status));
          struct Read {
            std::optional<nlohmann::ordered_json> children;
            std::string why;
          };
          auto read = std::make_shared<Read>();
          read_later(
              [read, query, fields = options_.table.fields, body = std::move(reply.body)] {
                // The service's order is not trusted: ordered again here, its ties kept, and
                // only the children asked for are kept.
                read->children = read_ordered_children(body, query, fields, read->why);
              },
              [read, name, done] {
                if (!read->children) {
                  Log::error("Leaderboard service: the read failed: " + read->why);
                  return done(false, DataSnapshot(name, nullptr));
                }
                // No table yet, or an empty one.
                if (read->children->empty()) *read->children = nullptr;
                done(true, DataSnapshot(name, std::move(*read->children)));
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
