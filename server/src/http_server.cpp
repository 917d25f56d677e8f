#include "http_server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A refused connection's other end gets a moment to read the answer before the socket goes:
// closing a socket with unread input resets it, and the reset can discard the answer.
constexpr std::chrono::milliseconds kLinger{1000};
// Refusals lingering at once; past this a refused connection is closed without an answer.
constexpr size_t kMaxLingering = 2048;
// What a lingering connection may still send before it is closed regardless.
constexpr size_t kMaxDrainBytes = 16 * 1024;

}  // namespace

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equal_ignoring_case(key, name)) return value;
  return std::nullopt;
}

struct HttpServer::Impl {
  Impl(Limits l, Handler h, ErrorBody e, QuickHandler q)
      : limits(std::move(l)),
        handler(std::move(h)),
        error_body(std::move(e)),
        quick(std::move(q)) {}

  // Declared before the I/O context, so they outlive every connection it still holds.
  Limits limits;
  Handler handler;
  ErrorBody error_body;
  QuickHandler quick;
  mutable std::mutex mutex;
  size_t open = 0;
  std::unordered_map<std::string, size_t> per_address;
  std::atomic<size_t> lingering = 0;
  // Answers promised by the quick handler and not yet given (a write the store still holds):
  // the server outlives them, since each one reaches a connection's I/O context.
  std::mutex replies_mutex;
  std::condition_variable replies_done;
  size_t replies_owed = 0;
  struct OwedReply {
    Impl* server;
    ~OwedReply() {
      std::lock_guard lock(server->replies_mutex);
      if (--server->replies_owed == 0) server->replies_done.notify_all();
    }
  };
  std::shared_ptr<OwedReply> owe_reply() {
    std::lock_guard lock(replies_mutex);
    ++replies_owed;
    return std::shared_ptr<OwedReply>(new OwedReply{this});
  }

  // One I/O context per I/O thread: a connection lives on one, so the thread that sees its
  // socket ready also runs its handlers, with no hand-over between threads.
  std::vector<std::unique_ptr<asio::io_context>> contexts = [this] {
    std::vector<std::unique_ptr<asio::io_context>> made;
    for (int i = 0; i < std::max(1, limits.io_threads); ++i)
      made.push_back(std::make_unique<asio::io_context>(1));
    return made;
  }();
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep_running = [this] {
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& context : contexts) guards.push_back(asio::make_work_guard(*context));
    return guards;
  }();
  size_t next_context = 0;
  tcp::acceptor acceptor{*contexts[0]};
  // Declared after the I/O context: handlers still queued here hold connections, which must go
  // while the context is alive.
  asio::thread_pool workers{static_cast<size_t>(std::max(1, limits.threads))};
  bool bound = false;

  // A connection's place under the caps, given back when the connection goes.
  struct Ticket {
    Impl* server;
    std::string address;
    bool counted_per_address;
    ~Ticket() { server->release(address, counted_per_address); }
  };

  // 0 when admitted (ticket set), else the status to refuse with.
  int admit(const std::string& address, std::unique_ptr<Ticket>& ticket) {
    bool capped = std::find(limits.uncapped_addresses.begin(), limits.uncapped_addresses.end(),
                            address) == limits.uncapped_addresses.end();
    std::lock_guard lock(mutex);
    if (open >= limits.max_connections) return 503;
    if (capped) {
      size_t& mine = per_address[address];
      if (mine >= limits.max_connections_per_address) {
        if (mine == 0) per_address.erase(address);
        return 429;
      }
      ++mine;
    }
    ++open;
    ticket.reset(new Ticket{this, address, capped});
    return 0;
  }

  void release(const std::string& address, bool counted_per_address) {
    std::lock_guard lock(mutex);
    --open;
    if (!counted_per_address) return;
    auto it = per_address.find(address);
    if (it != per_address.end() && --it->second == 0) per_address.erase(it);
  }

  std::string refusal_text(int status, bool retry_after) const {
    std::string body = error_body(status);
    http::response<http::string_body> res{static_cast<http::status>(status), 11};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::connection, "close");
    if (retry_after) res.set(http::field::retry_after, "1");
    res.body() = std::move(body);
    res.prepare_payload();
    std::ostringstream out;
    out << res;
    return out.str();
  }

  void accept();
};

namespace {

// Writes `text`, shuts the sending side and reads (discarding) until the peer closes or
// kLinger passes, then closes. Owns itself through the handlers' shared pointers.
class Closer : public std::enable_shared_from_this<Closer> {
 public:
  Closer(beast::tcp_stream stream, std::atomic<size_t>& lingering)
      : stream_(std::move(stream)), lingering_(lingering) {
    ++lingering_;
  }
  ~Closer() { --lingering_; }

  void start(std::string text) {
    text_ = std::move(text);
    stream_.expires_after(kLinger);
    asio::async_write(stream_, asio::buffer(text_),
                      [self = shared_from_this()](error_code ec, size_t) {
                        if (ec) return;
                        error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                        self->drain();
                      });
  }

 private:
  void drain() {
    stream_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](error_code ec, size_t got) {
                              self->drained_ += got;
                              if (!ec && self->drained_ < kMaxDrainBytes) self->drain();
                            });
  }

  beast::tcp_stream stream_;
  std::atomic<size_t>& lingering_;
  std::string text_;
  size_t drained_ = 0;
  char scratch_[512];
};

void close_after(beast::tcp_stream stream, std::string text, std::atomic<size_t>& lingering) {
  if (lingering.load() >= kMaxLingering) return;  // the stream's socket closes as it goes
  std::make_shared<Closer>(std::move(stream), lingering)->start(std::move(text));
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket, std::string peer,
          std::unique_ptr<HttpServer::Impl::Ticket> ticket)
      : server_(server),
        stream_(std::move(socket)),
        buffer_(server.limits.max_header_bytes + server.limits.max_body_bytes + 1024),
        peer_(std::move(peer)),
        ticket_(std::move(ticket)) {}

  void start() { read_next(); }

 private:
  const HttpServer::Limits& limits() const { return server_.limits; }

  void read_next() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().max_header_bytes));
    parser_->body_limit(limits().max_body_bytes);
    // One deadline for the whole request, from now to its last byte: bytes that trickle in
    // never extend it.
    stream_.expires_after(limits().request_deadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](error_code ec, size_t) { self->on_header(ec); });
  }

  void on_header(error_code ec) {
    if (ec) return on_read_error(ec, true);
    if (int status = check_head(parser_->get())) return refuse(status);
    on_header_done();
  }

  // The framing rules beyond what the parser enforces itself.
  int check_head(const http::request<http::string_body>& req) const {
    size_t lines = 0, lengths = 0;
    bool transfer_encoding = false;
    for (const auto& field : req) {
      ++lines;
      if (field.name() == http::field::content_length) {
        ++lengths;
        std::string_view value(field.value().data(), field.value().size());
        if (value.empty() || value.size() > 18 ||
            !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
          return 400;
      } else if (field.name() == http::field::transfer_encoding) {
        // Only chunked alone: with any other coding last the body would run to the close.
        if (transfer_encoding ||
            !equal_ignoring_case(std::string_view(field.value().data(), field.value().size()),
                                 "chunked"))
          return 400;
        transfer_encoding = true;
      }
    }
    if (lines > limits().max_header_lines) return 431;
    if (lengths > 1 || (lengths == 1 && transfer_encoding)) return 400;
    if (req.target().size() > limits().max_target_bytes) return 414;
    return 0;
  }

  void on_read_error(error_code ec, bool in_head) {
    if (ec == http::error::header_limit || (in_head && ec == http::error::buffer_overflow))
      return refuse(431);
    if (ec == http::error::body_limit || ec == http::error::buffer_overflow) return refuse(413);
    // A malformed request: the parser's own error category. Anything else is the connection
    // (closed, reset, or past its deadline): nothing to answer.
    if (ec.category() == make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return refuse(400);
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  }

  void on_header_done() {
    // A request without a body (or with it already buffered) needs no further read.
    if (parser_->is_done()) return on_body({});
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code ec, size_t) { self->on_body(ec); });
  }

  void on_body(error_code ec) {
    if (ec) return on_read_error(ec, false);
    auto& req = parser_->get();
    auto request = std::make_shared<HttpRequest>();
    request->method = std::string(req.method_string());
    request->target = std::string(req.target());
    for (const auto& field : req)
      request->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request->body = std::move(req.body());
    request->peer = peer_;
    ++served_;
    bool keep_alive = req.keep_alive() && served_ < limits().max_requests_per_connection;
    unsigned version = req.version();
    // What needs no wait is taken here: an answer from memory is written at once, and one
    // made on another thread (a pipelined write's) comes back to the connection's own thread.
    // The handler may wait on Redis, so it runs on the workers, never on the threads that
    // serve the sockets.
    if (server_.quick) {
      // The connection moves into the answer's handler, so that a reply given on another
      // thread leaves no hold on it there: a connection is only ever let go on its own thread.
      HttpServer::Responder reply = [self = shared_from_this(), owed = server_.owe_reply(),
                                     keep_alive, version](HttpResponse response) mutable {
        if (!self) return;  // answered already
        auto executor = self->stream_.get_executor();
        asio::dispatch(executor, [self = std::move(self), response = std::move(response),
                                  keep_alive, version]() mutable {
          self->respond(std::move(response), keep_alive, version);
        });
      };
      if (server_.quick(*request, reply)) return;
    }
    asio::post(server_.workers, [self = shared_from_this(), request, keep_alive, version] {
      auto response = std::make_shared<HttpResponse>();
      self->server_.handler(*request, *response);
      asio::post(self->stream_.get_executor(), [self, response, keep_alive, version] {
        self->respond(std::move(*response), keep_alive, version);
      });
    });
  }

  void respond(HttpResponse response, bool keep_alive, unsigned version) {
    response_.emplace(static_cast<http::status>(response.status), version);
    response_->set(http::field::content_type, response.content_type);
    for (const auto& [name, value] : response.headers) response_->set(name, value);
    response_->body() = std::move(response.body);
    response_->keep_alive(keep_alive);
    response_->prepare_payload();
    stream_.expires_after(limits().write_deadline);
    http::async_write(stream_, *response_,
                      [self = shared_from_this(), keep_alive](error_code ec, size_t) {
                        if (ec) return;
                        if (keep_alive) return self->read_next();
                        error_code ignored;
                        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                      });
  }

  // Answers a request the server refuses itself, then closes: after a framing error the rest
  // of the stream cannot be trusted.
  void refuse(int status) {
    close_after(std::move(stream_), server_.refusal_text(status, false), server_.lingering);
  }

  HttpServer::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::string peer_;
  std::unique_ptr<HttpServer::Impl::Ticket> ticket_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<http::response<http::string_body>> response_;
  int served_ = 0;
};

}  // namespace

void HttpServer::Impl::accept() {
  auto& context = *contexts[next_context++ % contexts.size()];
  acceptor.async_accept(context, [this](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      error_code peer_error;
      auto endpoint = socket.remote_endpoint(peer_error);
      if (!peer_error) {
        std::string address = endpoint.address().to_string();
        std::unique_ptr<Ticket> ticket;
        if (int status = admit(address, ticket)) {
          close_after(beast::tcp_stream(std::move(socket)), refusal_text(status, status == 429),
                      lingering);
        } else {
          error_code ignored;
          socket.set_option(tcp::no_delay(true), ignored);
          std::make_shared<Session>(*this, std::move(socket), std::move(address), std::move(ticket))
              ->start();
        }
      }
    } else if (ec == asio::error::no_descriptors) {
      // Out of file descriptors: give the open connections a moment to finish.
      std::fprintf(stderr, "ricochet-paint-scores: accept failed: %s\n", ec.message().c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    accept();
  });
}

HttpServer::HttpServer(Limits limits, Handler handler, ErrorBody error_body, QuickHandler quick)
    : impl_(std::make_unique<Impl>(std::move(limits), std::move(handler), std::move(error_body),
                                   std::move(quick))) {}

int HttpServer::bind(const std::string& host, int port) {
  error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) return 0;
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(1024, ec);
  if (ec) {
    acceptor.close(ec);
    return 0;
  }
  impl_->bound = true;
  return acceptor.local_endpoint().port();
}

bool HttpServer::run() {
  if (!impl_->bound) return false;
  impl_->accept();
  std::vector<std::thread> threads;
  for (size_t i = 1; i < impl_->contexts.size(); ++i)
    threads.emplace_back([this, i] { impl_->contexts[i]->run(); });
  impl_->contexts[0]->run();
  for (auto& thread : threads) thread.join();
  return true;
}

void HttpServer::stop() {
  for (auto& context : impl_->contexts) context->stop();
  impl_->workers.stop();
}

HttpServer::~HttpServer() {
  stop();
  impl_->workers.join();
  // A write taken by the quick handler is answered once Redis has answered, within the store's
  // time-outs; its answer must find the I/O contexts still there.
  std::unique_lock lock(impl_->replies_mutex);
  if (!impl_->replies_done.wait_for(lock, std::chrono::seconds(30),
                                    [&] { return impl_->replies_owed == 0; }))
    std::fprintf(stderr, "ricochet-paint-scores: %zu answers still owed at shutdown\n",
                 impl_->replies_owed);
}

size_t HttpServer::open_connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open;
}

}  // namespace scores
