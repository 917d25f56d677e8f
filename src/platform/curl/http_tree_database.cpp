#include "platform/curl/http_tree_database.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/cloud/answer_json.h"
#include "platform/cloud/key_escape.h"
#include "platform/core/log.h"
#include "platform/curl/curl_library.h"

namespace engine {
namespace {

constexpr const char* kTable = "Leaderboard Scores";
constexpr size_t kMaxBody = 1 << 20;  // an answer larger than this is not the service's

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

struct HttpTreeDatabase::Transfer {
  explicit Transfer(const CurlLibrary& curl) : curl(curl) {}

  const CurlLibrary& curl;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string request_body;
  Reply reply;
  bool too_large = false;
  Finish finish;

  ~Transfer() {
    curl.slist_free_all(headers);
    if (easy) curl.easy_cleanup(easy);
  }

  static size_t receive(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    if (transfer->reply.body.size() + bytes > kMaxBody) {
      transfer->too_large = true;
      return 0;  // aborts the transfer
    }
    transfer->reply.body.append(data, bytes);
    return bytes;
  }
};

HttpTreeDatabase::HttpTreeDatabase(Options options) : options_(std::move(options)) {
  while (!options_.base_url.empty() && options_.base_url.back() == '/')
    options_.base_url.pop_back();
  curl_ = CurlLibrary::load(options_.library, unavailable_);
  if (!curl_) {
    unavailable_ = "libcurl is not available (" + unavailable_ + ")";
    Log::error("Leaderboard service: " + unavailable_);
    return;
  }
  multi_ = curl_->multi_init();
  // A few kept-alive connections carry everything; a burst of writes (seeding) waits its turn
  // instead of opening a connection each.
  curl_->multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
}

HttpTreeDatabase::~HttpTreeDatabase() {
  {
    std::lock_guard lock(reader_mutex_);
    stopping_ = true;
  }
  reader_wake_.notify_all();
  if (reader_.joinable()) reader_.join();
  for (auto& transfer : transfers_) curl_->multi_remove_handle(multi_, transfer->easy);
  transfers_.clear();
  if (multi_) curl_->multi_cleanup(multi_);
}

void HttpTreeDatabase::start(const std::string& method, const std::string& target, std::string body,
                             Finish finish) {
  CURL* easy = curl_ ? curl_->easy_init() : nullptr;
  if (!easy) {
    Reply reply;
    reply.error = curl_ ? "out of memory" : unavailable_;
    refused_.push_back([reply, finish = std::move(finish)]() mutable { finish(reply); });
    return;
  }
  auto transfer = std::make_unique<Transfer>(*curl_);
  transfer->finish = std::move(finish);
  transfer->easy = easy;
  const CurlLibrary& curl = *curl_;
  const std::string url = options_.base_url + target;
  curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);  // the escaped path goes out exactly
  curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) curl.easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file.c_str());
  curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(options_.connect_timeout.count()));
  curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::receive);
  curl.easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl.easy_setopt(easy, CURLOPT_USERAGENT, "ricochet-paint");
  transfer->headers = curl.slist_append(transfer->headers, "Accept: application/json");
  if (method == "PUT") {
    transfer->request_body = std::move(body);
    curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->request_body.c_str());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->request_body.size()));
    transfer->headers = curl.slist_append(transfer->headers, "Content-Type: application/json");
    const std::string authorization = "Authorization: Bearer " + options_.secret;
    transfer->headers = curl.slist_append(transfer->headers, authorization.c_str());
  }
  curl.easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  curl.multi_add_handle(multi_, easy);
  transfers_.push_back(std::move(transfer));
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
  if (!reader_.joinable()) reader_ = std::thread([this] { read_answers(); });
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

void HttpTreeDatabase::deliver() {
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

  std::vector<std::function<void()>> refused;
  refused.swap(refused_);
  for (auto& answer : refused) answer();
  if (transfers_.empty()) return;

  const CurlLibrary& curl = *curl_;
  int running = 0;
  curl.multi_perform(multi_, &running);
  int queued = 0;
  std::vector<std::unique_ptr<Transfer>> finished;
  while (CURLMsg* message = curl.multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    auto it = std::find_if(transfers_.begin(), transfers_.end(),
                           [&](const auto& t) { return t->easy == message->easy_handle; });
    if (it == transfers_.end()) continue;
    Transfer& transfer = **it;
    const CURLcode result = message->data.result;
    if (result == CURLE_OK) {
      transfer.reply.completed = true;
      curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.reply.status);
    } else {
      transfer.reply.error =
          transfer.too_large ? "the answer is too large" : curl.easy_strerror(result);
    }
    curl.multi_remove_handle(multi_, transfer.easy);
    finished.push_back(std::move(*it));
    transfers_.erase(it);
  }
  // Finishing may start new requests; they begin with the next frame.
  for (auto& transfer : finished) transfer->finish(transfer->reply);
}

}  // namespace engine
