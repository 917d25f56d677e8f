// Hostile-traffic probe of the score service, run by hand (see server/README.md):
//   build/server/hostile_probe [--seconds 20] [--slow 1000] [--port N --pid P]
// Starts a Redis of its own (Unix socket) and the service (free loopback port), unless --port
// names a running service (and --pid its process, for the memory figures). Then, on loopback
// only and bounded in count and time:
//  1. `--slow` connections from 127.0.0.2, each sending one byte of a request head that never
//     ends every second, for `--seconds`; meanwhile a player on 127.0.0.1 sends a health check
//     every 100 ms and a score write every 300 ms, each on a fresh connection with a 1 s
//     time-out. Prints
//     their latencies (p50, p99, max), how many went unanswered or took over 100 ms, and what
//     the service did with the slow connections.
//  2. Four connections each offering a million header lines (at most 20 s); prints the
//     service's resident memory before, at its peak and after, and the lines it took.
#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "key_codec.h"
#include "raw_http.h"
#include "redis_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long resident_kb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

struct Timed {
  std::vector<double> ms;
  int unanswered = 0, refused = 0, slow = 0;
  void add(const httplib::Result& result, Clock::time_point start) {
    double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!result) {
      ++unanswered;
      return;
    }
    if (result->status != 200) ++refused;
    ms.push_back(took);
    if (took > 100) ++slow;
  }
  void print(const char* name) const {
    std::printf(
        "  %-14s %4zu answered, p50 %6.2f ms, p99 %6.2f ms, max %7.2f ms; over 100 ms %d, "
        "unanswered %d, answered other than 200 %d\n",
        name, ms.size(), percentile(ms, 0.5), percentile(ms, 0.99),
        ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()), slow, unanswered, refused);
  }
};

void slow_senders_phase(int port, int slow, double seconds) {
  std::printf("== %d slow connections from 127.0.0.2 for %.0f s, a player on 127.0.0.1\n", slow,
              seconds);
  scores::support::SlowSenders senders(port, "127.0.0.2", slow, 1s);
  std::this_thread::sleep_for(500ms);
  Timed health, writes;
  long held_min = slow, held_max = 0;
  const std::string secret = "probe-player-0123456789abcdef";
  int score = 0, round = 0;
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(1, 0);
    client.set_read_timeout(1, 0);
    client.set_write_timeout(1, 0);
    auto t0 = Clock::now();
    auto h = client.Get("/health");
    health.add(h, t0);
    if (++round % 3 == 0) {  // a write every 300 ms: within the per-secret rate of 5 a second
      auto t1 = Clock::now();
      auto w = client.Put("/scores/" + scores::KeyCodec::encode("probe,1") + "/S",
                          {{"Authorization", "Bearer " + secret}}, std::to_string(++score),
                          "application/json");
      writes.add(w, t1);
    }
    held_min = std::min(held_min, senders.held_now());
    held_max = std::max(held_max, senders.held_now());
    std::this_thread::sleep_for(100ms);
  }
  senders.stop();
  health.print("health check");
  writes.print("score write");
  std::printf(
      "  slow connections: %ld opened, %ld refused at once (429/503), %ld cut off, "
      "%ld..%ld open at a time\n",
      senders.opened(), senders.refused(), senders.cut_off(), held_min, held_max);
}

void header_flood_phase(int port, int pid) {
  std::printf("== 4 connections offering 1,000,000 header lines each\n");
  long before = pid > 0 ? resident_kb(pid) : -1;
  std::atomic<long> peak = before;
  std::atomic<bool> done = false;
  std::thread sampler([&] {
    while (!done && pid > 0) {
      peak = std::max(peak.load(), resident_kb(pid));
      std::this_thread::sleep_for(50ms);
    }
  });
  std::vector<std::thread> floods;
  std::atomic<long> lines_taken = 0;
  std::vector<int> statuses(4, -1);
  for (int c = 0; c < 4; ++c) {
    floods.emplace_back([&, c] {
      int fd = scores::support::connect_loopback(port);
      if (fd < 0) return;
      std::string batch;
      for (int i = 0; i < 1000; ++i) batch += "X-Flood-" + std::to_string(i) + ": v\r\n";
      long sent = 0;
      auto deadline = Clock::now() + 20s;
      if (scores::support::send_all(fd, "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n"))
        while (sent < 1'000'000 && Clock::now() < deadline && scores::support::send_all(fd, batch))
          sent += 1000;
      statuses[static_cast<size_t>(c)] =
          scores::support::status_of(scores::support::read_until_closed(fd, 2s));
      lines_taken += sent;
      close(fd);
    });
  }
  for (auto& flood : floods) flood.join();
  std::this_thread::sleep_for(500ms);
  done = true;
  sampler.join();
  long after = pid > 0 ? resident_kb(pid) : -1;
  std::printf(
      "  answers %d %d %d %d; lines sent (into socket buffers too) before the service "
      "closed: %ld of 4,000,000\n",
      statuses[0], statuses[1], statuses[2], statuses[3], lines_taken.load());
  std::printf("  service resident memory: %.1f MB before, %.1f MB at the peak, %.1f MB after\n",
              before / 1024.0, peak / 1024.0, after / 1024.0);
}

template <class T>
bool parse(const char* text, T& out) {
  std::string_view view(text);
  return std::from_chars(view.data(), view.data() + view.size(), out).ec == std::errc();
}

}  // namespace

int main(int argc, char** argv) {
  // A thousand sockets need more descriptors than the usual soft limit of 1024.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  double seconds = 20;
  int slow = 1000, port = 0, pid = 0;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::puts("usage: hostile_probe [--seconds 20] [--slow 1000] [--port N --pid P]");
      return 0;
    }
    bool ok = i + 1 < argc;
    if (ok && name == "--seconds")
      ok = parse(argv[++i], seconds) && seconds > 0 && seconds <= 120;
    else if (ok && name == "--slow")
      ok = parse(argv[++i], slow) && slow > 0 && slow <= 5000;
    else if (ok && name == "--port")
      ok = parse(argv[++i], port);
    else if (ok && name == "--pid")
      ok = parse(argv[++i], pid);
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr,
                   "usage: hostile_probe [--seconds 20] [--slow 1000] [--port N --pid P]\n");
      return 2;
    }
  }
  std::unique_ptr<scores::support::RedisServer> redis;
  std::unique_ptr<scores::support::ChildProcess> service;
  if (port == 0) {
    redis = std::make_unique<scores::support::RedisServer>();
    port = scores::support::free_loopback_port();
    service = std::make_unique<scores::support::ChildProcess>(
        std::vector<std::string>{RP_SCORES_BINARY, "--port", std::to_string(port), "--redis-socket",
                                 redis->socket()},
        (redis->folder() / "service.log").string());
    pid = service->pid();
    httplib::Client client("127.0.0.1", port);
    bool up = false;
    for (int i = 0; i < 250 && !up; ++i) {
      auto r = client.Get("/health");
      up = r && r->status == 200;
      if (!up) std::this_thread::sleep_for(20ms);
    }
    if (!up) {
      std::fprintf(stderr, "the service did not start\n");
      return 1;
    }
  }
  slow_senders_phase(port, slow, seconds);
  header_flood_phase(port, pid);
  return 0;
}
