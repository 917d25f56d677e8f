#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scores {

// One request as the handler sees it: already read whole, its framing checked.
struct HttpRequest {
  std::string method;  // "GET", "PUT", ...
  std::string target;  // the raw request target: path and query, nothing decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string peer;  // the address of the connection's other end

  // The first header of that name (names compare case-insensitively).
  std::optional<std::string_view> header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
};

// The HTTP/1.1 front of the service, on Boost.Beast and Asio. Connections are served
// asynchronously by a few threads, so an idle or slow connection holds a socket and a small
// buffer but never a thread. Every bound is a setting:
//  - each request, from the moment the server waits for it to its last body byte, has one
//    deadline; a sender that trickles bytes is cut off when it passes, however often it sends;
//  - connections are capped in total and per peer address; one over a cap is answered at once
//    (503 over the total, 429 over its address's share) and closed, without being read;
//  - the request head is capped in bytes and in header lines (431), the target in bytes (414),
//    the body in bytes (413);
//  - a request whose length is ambiguous (a Content-Length that is not one plain decimal
//    number, two of them, or one beside Transfer-Encoding) is refused with 400 and its
//    connection closed, since a proxy in front may have framed it differently.
// The quick handler takes what it can serve without blocking; the rest runs on one of
// `threads` workers and may block briefly (a Redis call). The sockets are served by
// `io_threads` others, which never wait.
class HttpServer {
 public:
  struct Limits {
    int threads = 32;    // handler workers
    int io_threads = 4;  // threads serving the sockets
    std::chrono::milliseconds request_deadline{5000};
    std::chrono::milliseconds write_deadline{5000};
    size_t max_connections = 4096;
    size_t max_connections_per_address = 64;
    // Peers the per-address cap does not apply to (a trusted proxy carries many players).
    std::vector<std::string> uncapped_addresses;
    size_t max_header_bytes = 8192;  // request line and header lines together
    size_t max_header_lines = 64;
    size_t max_target_bytes = 2048;
    size_t max_body_bytes = 64;
    int max_requests_per_connection = 1000;
  };
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  // The body of a refusal the server makes itself (400, 413, 414, 429, 431, 503).
  using ErrorBody = std::function<std::string(int status)>;

  // Sends the answer to one request, once, from any thread.
  using Responder = std::function<void(HttpResponse)>;
  // Takes a request that needs no worker (true), on the thread that read it: answers it
  // through the responder at once (a top read from memory), or hands it on to something that
  // answers it later from its own thread (a write the store pipelines); it must not block.
  // False: the request goes to a worker, which may wait.
  using QuickHandler = std::function<bool(const HttpRequest&, const Responder&)>;

  HttpServer(Limits limits, Handler handler, ErrorBody error_body, QuickHandler quick = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; `port` 0 picks a free one. The port bound, or 0 when it failed.
  int bind(const std::string& host, int port);
  // Serves until stop(), on the calling thread and io_threads-1 more. False if not bound.
  bool run();
  // From any thread: ends run(); open connections are dropped.
  void stop();
  // Connections being served now (not counting ones refused over a cap).
  size_t open_connections() const;

  struct Impl;  // the Asio side, defined with the server

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace scores
