// The online score table's requests carried by libcurl's multi interface.

#include <algorithm>

#include "platform/core/log.h"
#include "platform/curl/curl_library.h"
#include "platform/curl/http_tree_database.h"

namespace engine {

// What one request must keep in place until libcurl is done with it. It lives behind a unique_ptr
// because libcurl is given its address and a pointer into request_body; growing transfers_ then
// moves only the owner.
struct HttpTreeDatabase::Transfer {
  explicit Transfer(const CurlLibrary& curl) : curl(curl) {}

  const CurlLibrary& curl;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string request_body;
  Reply reply;
  bool too_large = false;
  Finish finish;

  // Freeing a null list does nothing. The easy handle must have left the multi handle before this
  // runs.
  ~Transfer() {
    curl.slist_free_all(headers);
    if (easy) curl.easy_cleanup(easy);
  }

  // libcurl calls this during multi_perform(), possibly many times for one answer, with `self`
  // being the CURLOPT_WRITEDATA pointer.
  static size_t receive(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    // Checked before appending, so the body never passes 1,048,576 bytes: with 1,040,000 held, a
    // piece of 16,000 is turned away, while an exact fit is kept.
    if (transfer->reply.body.size() + bytes > kMaxAnswerBytes) {
      // libcurl will report only a write error, so deliver() uses this flag to give the real
      // reason.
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
  refuse_plain_http_elsewhere();
  // curl_ stays null here, which makes start() refuse each request with unavailable_.
  if (!unavailable_.empty()) return;
  curl_ = CurlLibrary::load(options_.library, unavailable_);
  if (!curl_) {
    unavailable_ = "libcurl is not available (" + unavailable_ + ")";
    Log::error("Leaderboard service: " + unavailable_);
    return;
  }
  multi_ = curl_->multi_init();
  if (!multi_) {
    // start() judges availability by curl_ alone, so it must be null when there is no multi
    // handle.
    curl_ = nullptr;
    unavailable_ = "libcurl could not start its transfers (out of memory)";
    Log::error("Leaderboard service: " + unavailable_);
    return;
  }
  // A few kept-alive connections carry everything; a burst of writes (seeding) waits its turn
  // instead of opening a connection each. Without the limit it still works, only less politely.
  curl_->multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 4L);
}

HttpTreeDatabase::~HttpTreeDatabase() {
  // The reader uses this object's members, so it ends first. Then easy handles leave the multi
  // handle, are cleaned up, and the multi handle goes last. Requests still under way are dropped
  // without calling their finish.
  stop_reader();
  for (auto& transfer : transfers_) curl_->multi_remove_handle(multi_, transfer->easy);
  transfers_.clear();
  if (multi_) curl_->multi_cleanup(multi_);
}

void HttpTreeDatabase::start(const std::string& method, const std::string& target, std::string body,
                             Finish finish) {
  CURL* easy = curl_ ? curl_->easy_init() : nullptr;
  if (!easy) return refuse(curl_ ? "out of memory" : unavailable_, std::move(finish));
  auto transfer = std::make_unique<Transfer>(*curl_);
  transfer->easy = easy;
  const CurlLibrary& curl = *curl_;
  // The first set-up step that fails fails the request: it is never sent half set up.
  std::string failed;
  // easy_setopt is variadic and converts nothing, so callers must pass the exact type an option
  // expects, such as 1L for a long.
  const auto set = [&](const char* what, CURLoption option, auto value) {
    if (!failed.empty()) return;
    if (const CURLcode code = curl.easy_setopt(easy, option, value); code != CURLE_OK)
      failed = std::string(what) + ": " + curl.easy_strerror(code);
  };
  const auto header = [&](const std::string& line) {
    if (!failed.empty()) return;
    // A failed append returns null but leaves the old list intact, so that list is kept for the
    // destructor to free.
    if (curl_slist* longer = curl.slist_append(transfer->headers, line.c_str()))
      transfer->headers = longer;
    else
      failed = "a header: out of memory";
  };
  const std::string url = options_.base_url + target;
  set("the address", CURLOPT_URL, url.c_str());
  set("the protocols", CURLOPT_PROTOCOLS_STR, "http,https");
  set("the path", CURLOPT_PATH_AS_IS, 1L);  // the escaped path goes out exactly
  set("signals", CURLOPT_NOSIGNAL, 1L);
  set("certificate checks", CURLOPT_SSL_VERIFYPEER, 1L);
  set("certificate checks", CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.ca_file.empty()) set("the CA file", CURLOPT_CAINFO, options_.ca_file.c_str());
  set("the time-outs", CURLOPT_CONNECTTIMEOUT_MS,
      static_cast<long>(options_.connect_timeout.count()));
  set("the time-outs", CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
  set("the answer's reader", CURLOPT_WRITEFUNCTION, &Transfer::receive);
  set("the answer's reader", CURLOPT_WRITEDATA, transfer.get());
  if (!options_.user_agent.empty())
    set("the user agent", CURLOPT_USERAGENT, options_.user_agent.c_str());
  header("Accept: application/json");
  if (method == "PUT") {
    // libcurl copies the address string but not the POSTFIELDS data, so the body has to live in
    // the transfer.
    transfer->request_body = std::move(body);
    set("the method", CURLOPT_CUSTOMREQUEST, "PUT");
    set("the body", CURLOPT_POSTFIELDS, transfer->request_body.c_str());
    set("the body", CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer->request_body.size()));
    header("Content-Type: application/json");
    header("Authorization: Bearer " + options_.secret);
  }
  set("the headers", CURLOPT_HTTPHEADER, transfer->headers);
  if (failed.empty())
    if (const CURLMcode code = curl.multi_add_handle(multi_, easy); code != CURLM_OK)
      failed = "starting it: libcurl multi error " + std::to_string(static_cast<int>(code));
  if (!failed.empty()) {
    // The transfer and its handle go now; the answer, a failure, comes from deliver().
    return refuse("the request could not be set up (" + failed + ")", std::move(finish));
  }
  // Moved only now, because a refusal above still needs it.
  transfer->finish = std::move(finish);
  transfers_.push_back(std::move(transfer));
}

void HttpTreeDatabase::deliver() {
  deliver_read();
  std::vector<std::function<void()>> refused;
  // An answer may start a request that is refused in turn; that one lands in the emptied refused_
  // and waits for the next call, leaving this loop's vector unchanged.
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
    // Copied out because removing the easy handle below invalidates the message.
    const CURLcode result = message->data.result;
    if (result == CURLE_OK) {
      // Any HTTP status counts as completed, a 404 or 503 too; judging it is left to finish.
      transfer.reply.completed = true;
      curl.easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.reply.status);
    } else {
      transfer.reply.error =
          transfer.too_large ? "the answer is too large" : curl.easy_strerror(result);
    }
    curl.multi_remove_handle(multi_, transfer.easy);
    // Set aside instead of finished here, since a finish that calls start() would change
    // transfers_ during this loop.
    finished.push_back(std::move(*it));
    transfers_.erase(it);
  }
  // Finishing may start new requests; they begin with the next frame.
  for (auto& transfer : finished) transfer->finish(transfer->reply);
}

}  // namespace engine
