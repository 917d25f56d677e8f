/*
 * Gives probes raw loopback sockets with a chosen source address, reads with a deadline and a
 * small status parser. SlowSenders connects and parses with these helpers on a thread of its own,
 * which feeds each connection an unfinished request head byte by byte. That thread alone owns the
 * sockets; other threads meet it through the atomic counters and the stop flag. stop() sets the
 * flag and joins the thread, and the destructor calls it.
 */
#include "raw_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace scores::support {

using Clock = std::chrono::steady_clock;

int connect_loopback(int port, const char* source) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, source, &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to `source` with port 0 fixes the address the server sees and leaves the choice of
  // port to the kernel.
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed connection return an error; otherwise SIGPIPE would
    // by default end the whole process.
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::string read_until_closed(int fd, std::chrono::milliseconds limit, bool* closed) {
  std::string out;
  auto deadline = Clock::now() + limit;
  if (closed) *closed = false;
  char buffer[4096];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return out;
    pollfd p{fd, POLLIN, 0};
    // A timeout and an interrupted poll both go round again. The time left is worked out anew from
    // the fixed deadline, so interruptions do not stretch the limit.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // A read error such as a reset counts as closed too, and what arrived before it is still
    // returned.
    if (got <= 0) {
      if (closed) *closed = true;
      return out;
    }
    out.append(buffer, static_cast<size_t>(got));
  }
}

int status_of(std::string_view response) {
  if (!response.starts_with("HTTP/1.") || response.size() < 12) return -1;
  int status = 0;
  // In "HTTP/1.1 429 Too Many Requests" the code is at offsets 9 to 11, hence the minimum of 12
  // characters; the sum goes 4, 42, 429.
  for (char c : response.substr(9, 3)) {
    if (c < '0' || c > '9') return -1;
    status = status * 10 + (c - '0');
  }
  return status;
}

// thread_ is the last member declared, so the flag and the counters exist before run() can touch
// them.
SlowSenders::SlowSenders(int port, std::string source, int connections,
                         std::chrono::milliseconds byte_every)
    : thread_([=, this] { run(port, source, connections, byte_every); }) {}

SlowSenders::~SlowSenders() {
  stop();
}

void SlowSenders::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SlowSenders::run(int port, std::string source, int connections,
                      std::chrono::milliseconds byte_every) {
  // A head that is never finished: the request line, then one header whose value grows.
  const std::string head = "PUT /scores/slow/S HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  struct Slot {
    int fd = -1;
    size_t sent = 0;
    Clock::time_point next;
  };
  std::vector<Slot> slots(static_cast<size_t>(connections));
  const long max_openings = 40L * connections;
  while (!stop_) {
    auto now = Clock::now();
    for (Slot& slot : slots) {
      if (stop_) break;
      if (slot.fd < 0) {
        // The `next` of a fresh slot is the clock's epoch, so every slot may open in the first
        // round.
        if (now < slot.next || opened_ >= max_openings) continue;
        slot.fd = connect_loopback(port, source.c_str());
        slot.sent = 0;
        slot.next = now;
        if (slot.fd < 0) {
          slot.next = now + std::chrono::seconds(1);
          continue;
        }
        ++opened_;
        ++held_;
      }
      pollfd p{slot.fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0) {  // an answer or a close: this connection is done
        char buffer[512];
        ssize_t got = recv(slot.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        int status = got > 0 ? status_of(std::string_view(buffer, static_cast<size_t>(got))) : -1;
        if (status == 429 || status == 503)
          ++refused_;
        else
          ++cut_off_;
        close(slot.fd);
        slot.fd = -1;
        --held_;
        slot.next = now + std::chrono::seconds(1);
        continue;
      }
      if (now >= slot.next) {
        // Past the head, the value of the last header grows by one 'a' at a time and the blank
        // line that would end the head is not sent. `sent` moves on only after a successful send,
        // so a byte that did not fit is tried again.
        char byte = slot.sent < head.size() ? head[slot.sent] : 'a';
        if (send(slot.fd, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++slot.sent;
        slot.next = now + byte_every;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (Slot& slot : slots)
    if (slot.fd >= 0) close(slot.fd);
  held_ = 0;
}

}  // namespace scores::support
