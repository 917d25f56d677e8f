// The online score table's requests carried by the browser's fetch (emscripten_fetch over
// XMLHttpRequest). Answers land between frames, from the browser's event loop; they are kept
// until deliver(), so the game sees them in a later frame, as with libcurl.

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"
#include "platform/curl/http_tree_database.h"

namespace engine {

struct HttpTreeDatabase::Transfer {
  emscripten_fetch_t* fetch = nullptr;  // null once the fetch is over and closed
  std::string request_body;
  std::vector<std::string> header_text;
  std::vector<const char*> headers;  // name, value, ..., nullptr
  Reply reply;
  double started_ms = 0;
  double timeout_ms = 0;
  bool done = false;
  bool too_large = false;
  bool closing = false;  // we close the fetch: its error callback must not close it again
  Finish finish;

  ~Transfer() {
    if (fetch) {
      closing = true;
      emscripten_fetch_close(fetch);  // aborts it; its callback sees `closing`
    }
  }

  void close() {
    if (!fetch || closing) return;
    closing = true;
    emscripten_fetch_t* open = fetch;
    fetch = nullptr;
    emscripten_fetch_close(open);
  }

  static void succeeded(emscripten_fetch_t* fetch) {
    auto* self = static_cast<Transfer*>(fetch->userData);
    self->take_answer(fetch);
    self->done = true;
    self->close();
  }

  static void failed(emscripten_fetch_t* fetch) {
    auto* self = static_cast<Transfer*>(fetch->userData);
    if (self->done) return;
    if (self->too_large) {
      self->reply.error = "the answer is too large";
    } else if (self->closing) {
      return;  // given up by us; nobody waits for it
    } else if (fetch->status >= 100 && fetch->status < 600) {
      self->take_answer(fetch);  // an HTTP answer with an error status
    } else {
      const bool timed_out = emscripten_get_now() - self->started_ms >= self->timeout_ms;
      self->reply.error = timed_out
                              ? "timed out"
                              : "no answer (the service is unreachable or refused this page's "
                                "origin)";
    }
    self->done = true;
    self->close();
  }

  // Stops a download as soon as it grows past what an answer of the service can be.
  static void progressed(emscripten_fetch_t* fetch) {
    auto* self = static_cast<Transfer*>(fetch->userData);
    if (fetch->totalBytes > kMaxAnswerBytes ||
        fetch->dataOffset + fetch->numBytes > kMaxAnswerBytes) {
      self->too_large = true;
      self->close();  // calls failed() before it returns
    }
  }

  void take_answer(const emscripten_fetch_t* answer) {
    if (answer->numBytes > kMaxAnswerBytes) {
      too_large = true;
      reply.error = "the answer is too large";
      return;
    }
    reply.completed = true;
    reply.status = answer->status;
    if (answer->data && answer->numBytes > 0)
      reply.body.assign(answer->data, static_cast<size_t>(answer->numBytes));
  }
};

HttpTreeDatabase::HttpTreeDatabase(Options options) : options_(std::move(options)) {
  while (!options_.base_url.empty() && options_.base_url.back() == '/')
    options_.base_url.pop_back();
  refuse_plain_http_elsewhere();
}

HttpTreeDatabase::~HttpTreeDatabase() {
  stop_reader();
}

void HttpTreeDatabase::start(const std::string& method, const std::string& target, std::string body,
                             Finish finish) {
  if (!unavailable_.empty()) return refuse(unavailable_, std::move(finish));
  auto transfer = std::make_unique<Transfer>();
  transfer->finish = std::move(finish);
  transfer->request_body = std::move(body);
  // The browser sets the user agent (Options::user_agent is not used) and refuses to let a page
  // choose it.
  transfer->header_text = {"Accept", "application/json"};
  if (method == "PUT") {
    transfer->header_text.insert(
        transfer->header_text.end(),
        {"Content-Type", "application/json", "Authorization", "Bearer " + options_.secret});
  }
  for (const std::string& text : transfer->header_text) transfer->headers.push_back(text.c_str());
  transfer->headers.push_back(nullptr);

  emscripten_fetch_attr_t attributes;
  emscripten_fetch_attr_init(&attributes);
  std::strncpy(attributes.requestMethod, method.c_str(), sizeof(attributes.requestMethod) - 1);
  attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attributes.onsuccess = &Transfer::succeeded;
  attributes.onerror = &Transfer::failed;
  attributes.onprogress = &Transfer::progressed;
  attributes.userData = transfer.get();
  attributes.requestHeaders = transfer->headers.data();
  // A browser has no separate connect time-out: the whole request gets the longer one.
  attributes.timeoutMSecs = static_cast<unsigned long>(options_.timeout.count());
  if (method == "PUT") {
    attributes.requestData = transfer->request_body.data();
    attributes.requestDataSize = transfer->request_body.size();
  }
  transfer->started_ms = emscripten_get_now();
  transfer->timeout_ms = static_cast<double>(options_.timeout.count());
  const std::string url = options_.base_url + target;
  Transfer& started = *transfer;
  transfers_.push_back(std::move(transfer));
  // The callbacks come from the browser's event loop, never from inside this call.
  started.fetch = emscripten_fetch(&attributes, url.c_str());
  if (!started.fetch) {
    started.reply.error = "the browser refused to start the request";
    started.done = true;
  }
}

void HttpTreeDatabase::deliver() {
  deliver_read();
  std::vector<std::function<void()>> refused;
  refused.swap(refused_);
  for (auto& answer : refused) answer();
  std::vector<std::unique_ptr<Transfer>> finished;
  for (auto it = transfers_.begin(); it != transfers_.end();) {
    if ((*it)->done) {
      finished.push_back(std::move(*it));
      it = transfers_.erase(it);
    } else {
      ++it;
    }
  }
  // Finishing may start new requests; they begin with the next frame.
  for (auto& transfer : finished) transfer->finish(transfer->reply);
}

}  // namespace engine
