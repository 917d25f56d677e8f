// The online score table's requests carried by libcurl's multi interface.

#include <algorithm>

#include "platform/core/log.h"
#include "platform/curl/curl_library.h"
#include "platform/curl/http_tree_database.h"

namespace engine {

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
    if (transfer->reply.body.size() + bytes > kMaxAnswerBytes) {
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
  stop_reader();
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

void HttpTreeDatabase::deliver() {
  deliver_read();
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
