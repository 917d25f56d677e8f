#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace scores::support {

// Plain sockets for the probes that a well-behaved HTTP client cannot send. Loopback only.

// A blocking TCP connection to 127.0.0.1:`port`, from the loopback address `source` (e.g.
// "127.0.0.2", so that a probe's connections count against an address of their own).
// -1 when it fails.
int connect_loopback(int port, const char* source = "127.0.0.1");
bool send_all(int fd, std::string_view bytes);
// Reads until the peer closes or `limit` passes. `closed` tells which.
std::string read_until_closed(int fd, std::chrono::milliseconds limit, bool* closed = nullptr);
// The status of an HTTP response's first line, or -1.
int status_of(std::string_view response);

// Keeps `connections` connections from `source` open, each sending one byte of a request head
// that never ends every `byte_every`. A connection the server closes is opened again after a
// second (at most `connections` * 40 openings in all). Counts what the server did to them.
class SlowSenders {
 public:
  SlowSenders(int port, std::string source, int connections, std::chrono::milliseconds byte_every);
  ~SlowSenders();
  SlowSenders(const SlowSenders&) = delete;
  SlowSenders& operator=(const SlowSenders&) = delete;

  void stop();
  long opened() const { return opened_; }
  long refused() const { return refused_; }  // answered 429 or 503 and closed
  long cut_off() const { return cut_off_; }  // closed without an answer (the deadline)
  long held_now() const { return held_; }    // open at the moment

 private:
  void run(int port, std::string source, int connections, std::chrono::milliseconds byte_every);

  std::atomic<bool> stop_ = false;
  std::atomic<long> opened_ = 0, refused_ = 0, cut_off_ = 0, held_ = 0;
  std::thread thread_;
};

}  // namespace scores::support
