// Load driver for the score service, run by hand (see server/README.md):
//   build/server/scores_load [--players 1000,1000000] [--clients 32] [--seconds 3]
//                            [--fsync always|everysec|no] [--top-cache-ms N] [--ha]
//                            [--rounds N] [--compare OTHER-SERVICE-BINARY]...
// For each table size it starts a Redis of its own (append-only file, fsync on every write,
// as the service is run) on a Unix socket and the service on a free loopback port, bulk-loads the
// table, measures raw Redis with redis-benchmark (ZADD, ZREVRANGE of the top 10) and then drives
// the service over loopback with N keep-alive clients: a write-only phase, a read-only phase and
// the game's own mix (per completed level: PUT S, PUT C, GET the top 10). Every phase is
// bounded in time and in requests.
#include <hiredis/hiredis.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "key_codec.h"
#include "load_balancer.h"
#include "redis_server.h"
#include "redis_store.h"
#include "replicated_redis.h"
#include "secret_hash.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kMaxRequestsPerClient = 200'000;

std::string player_key(int id) {
  return "Player" + std::to_string(id) + ",AAECAwQFBgc=";
}
std::string player_secret(int id) {
  return "load-secret-" + std::to_string(id) + "-0123456789";
}
int64_t seed_score(int id) {
  return (static_cast<int64_t>(id) * 2654435761u) % 1'000'000;
}

struct Latencies {
  std::vector<double> ms;
  void add(Clock::duration d) {
    ms.push_back(std::chrono::duration<double, std::milli>(d).count());
  }
  double percentile(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
  }
};

struct PhaseResult {
  double writes_per_second = 0, reads_per_second = 0;
  double write_p50 = 0, write_p99 = 0, read_p50 = 0, read_p99 = 0;
  long failures = 0;
};

enum class Mix { Writes, Reads, Levels };

// Each client's players and their current scores: client c plays the players whose
// id % clients == c, so each one's scores only ever rise, across phases too.
using ClientScores = std::vector<std::vector<int64_t>>;

ClientScores seeded_scores(int players, int clients) {
  ClientScores scores(clients);
  for (int id = 0; id < players; ++id) scores[id % clients].push_back(seed_score(id));
  return scores;
}

// Runs one thread per client against the service for `seconds`.
// `base` is a URL ("https://127.0.0.1:N", checked against `ca_file`) or empty for plain
// http on 127.0.0.1:port.
PhaseResult run_phase(int port, ClientScores& all_scores, double seconds, Mix mix,
                      const std::string& base = {}, const std::string& ca_file = {}) {
  const int clients = static_cast<int>(all_scores.size());
  std::vector<Latencies> writes(clients), reads(clients);
  std::atomic<long> failures = 0;
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds));
  auto started = Clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      httplib::Client client(base.empty() ? "http://127.0.0.1:" + std::to_string(port) : base);
      if (!ca_file.empty()) {
        client.set_ca_cert_path(ca_file.c_str());
        client.enable_server_certificate_verification(true);
      }
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);  // a PUT's headers and body go out as two writes
      client.set_url_encode(false);
      client.set_connection_timeout(2, 0);
      client.set_read_timeout(5, 0);
      std::mt19937 random(c + 1);
      std::vector<int64_t>& scores = all_scores[c];
      auto timed = [&](Latencies& into, auto request) {
        auto t0 = Clock::now();
        auto result = request();
        into.add(Clock::now() - t0);
        if (!result || result->status != 200) {
          if (++failures <= 3)
            std::printf("  failed: %s\n",
                        result ? (std::to_string(result->status) + " " + result->body).c_str()
                               : httplib::to_string(result.error()).c_str());
        }
      };
      for (int n = 0; n < kMaxRequestsPerClient && Clock::now() < deadline; ++n) {
        if (mix != Mix::Reads && !scores.empty()) {
          int k = static_cast<int>(random() % scores.size());
          int id = c + k * clients;
          scores[k] += 1 + random() % 500;
          httplib::Headers auth{{"Authorization", "Bearer " + player_secret(id)}};
          std::string path = "/scores/" + scores::KeyCodec::encode(player_key(id));
          std::string s = std::to_string(scores[k]);
          timed(writes[c],
                [&] { return client.Put((path + "/S").c_str(), auth, s, "application/json"); });
          if (mix == Mix::Levels) {
            std::string country = std::to_string(id % 249);
            timed(writes[c], [&] {
              return client.Put((path + "/C").c_str(), auth, country, "application/json");
            });
          }
        }
        if (mix != Mix::Writes)
          timed(reads[c], [&] { return client.Get("/scores?orderBy=S&limitToLast=10"); });
      }
    });
  }
  for (auto& t : threads) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
  Latencies all_writes, all_reads;
  for (auto& l : writes) all_writes.ms.insert(all_writes.ms.end(), l.ms.begin(), l.ms.end());
  for (auto& l : reads) all_reads.ms.insert(all_reads.ms.end(), l.ms.begin(), l.ms.end());
  PhaseResult result;
  result.writes_per_second = all_writes.ms.size() / elapsed;
  result.reads_per_second = all_reads.ms.size() / elapsed;
  result.write_p50 = all_writes.percentile(0.50);
  result.write_p99 = all_writes.percentile(0.99);
  result.read_p50 = all_reads.percentile(0.50);
  result.read_p99 = all_reads.percentile(0.99);
  result.failures = failures;
  return result;
}

// Requests per second that redis-benchmark reports for one command.
double redis_benchmark(const std::string& socket, int clients, int requests,
                       const std::string& command) {
  std::string line = "redis-benchmark -s '" + socket + "' -c " + std::to_string(clients) + " -n " +
                     std::to_string(requests) + " -r 1000000 -q " + command + " 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return 0;
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  // The last progress line ends "...: 123456.79 requests per second, p50=..."
  size_t at = output.rfind(" requests per second");
  if (at == std::string::npos) return 0;
  size_t begin = output.rfind(' ', at - 1);
  return std::stod(output.substr(begin + 1, at - begin - 1));
}

void print_phase(const char* name, const PhaseResult& r) {
  std::printf(
      "  %-12s writes/s %9.0f (p50 %6.2f ms, p99 %6.2f ms)   reads/s %9.0f (p50 %6.2f ms, p99 "
      "%6.2f ms)   failed %ld\n",
      name, r.writes_per_second, r.write_p50, r.write_p99, r.reads_per_second, r.read_p50,
      r.read_p99, r.failures);
}

// Compacts the append-only file after the bulk load and waits for it, so that the phases
// measure the steady state rather than a rewrite running beside them.
bool compact_append_only_file(const std::string& socket) {
  timeval timeout{10, 0};
  redisContext* context = redisConnectUnixWithTimeout(socket.c_str(), timeout);
  if (!context || context->err) return false;
  redisSetTimeout(context, timeout);
  auto ask = [&](const char* command) {
    auto* reply = static_cast<redisReply*>(redisCommand(context, command));
    std::string text = reply && reply->str ? std::string(reply->str, reply->len) : "";
    if (reply) freeReplyObject(reply);
    return text;
  };
  std::string memory = ask("INFO memory");
  if (size_t at = memory.find("used_memory:"); at != std::string::npos)
    std::printf("  redis memory %.0f MB\n", std::stod(memory.substr(at + 12)) / 1e6);
  ask("BGREWRITEAOF");
  bool done = false;
  for (int i = 0; i < 1200 && !done; ++i) {  // at most ~2 minutes
    std::this_thread::sleep_for(100ms);
    std::string info = ask("INFO persistence");
    done = info.find("aof_rewrite_in_progress:0") != std::string::npos &&
           info.find("aof_rewrite_scheduled:0") != std::string::npos;
  }
  redisFree(context);
  return done;
}

void set_fsync(const std::string& socket, const std::string& mode) {
  redisContext* context = redisConnectUnix(socket.c_str());
  if (!context || context->err) {
    if (context) redisFree(context);
    return;
  }
  auto* reply =
      static_cast<redisReply*>(redisCommand(context, "CONFIG SET appendfsync %s", mode.c_str()));
  if (reply) freeReplyObject(reply);
  redisFree(context);
}

// The service's write batches so far (from /metrics): batches, writes in them, their seconds.
struct BatchCounts {
  double batches = 0, writes = 0, seconds = 0;
};

BatchCounts batch_counts(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(1, 0);
  BatchCounts counts;
  client.set_read_timeout(2, 0);
  auto result = client.Get("/metrics");
  // Our own service's few kilobytes; anything far larger is not its answer.
  if (!result || result->status != 200 || result->body.size() > (1 << 20)) return counts;
  // A missing or unreadable sample counts as 0, so that the line below is left out.
  auto value = [&](const std::string& name) {
    size_t at = result->body.find("\n" + name + " ");
    return at == std::string::npos
               ? 0.0
               : std::strtod(result->body.c_str() + at + name.size() + 2, nullptr);
  };
  counts.batches = value("rp_scores_write_batch_seconds_count");
  counts.writes = value("rp_scores_write_batch_writes_total");
  counts.seconds = value("rp_scores_write_batch_seconds_sum");
  return counts;
}

bool wait_for_service(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(0, 200'000);
  for (int i = 0; i < 250; ++i) {
    auto r = client.Get("/health");
    if (r && r->status == 200) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

int run(int players, int clients, double seconds, const std::string& fsync,
        const std::string& top_cache_ms, int rounds, const std::vector<std::string>& compare) {
  std::printf(
      "== %d players in the table, %d clients, %.1f s per phase, appendfsync %s, top cache %s ms\n",
      players, clients, seconds, fsync.c_str(), top_cache_ms.c_str());
  scores::support::RedisServer redis(fsync);
  std::string write_script, top_script;
  {
    scores::RedisStore::Options options;
    options.socket = redis.socket();
    options.command_timeout = 10s;
    scores::RedisStore store(options);
    std::vector<scores::RedisStore::Seed> seeds;
    seeds.reserve(players);
    for (int id = 0; id < players; ++id)
      seeds.push_back(
          {player_key(id), seed_score(id), id % 249, scores::SecretHash::of(player_secret(id))});
    auto t0 = Clock::now();
    // The load itself need not wait for the disk: the append-only file is fsynced as
    // configured again before anything is measured.
    set_fsync(redis.socket(), "no");
    if (!store.import(seeds)) {
      std::fprintf(stderr, "bulk load failed\n");
      return 1;
    }
    set_fsync(redis.socket(), fsync);
    std::printf("  bulk load    %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
    write_script = store.write_sha1();
    top_script = store.top_sha1();
    store.top(10);  // loads the read script
    if (!compact_append_only_file(redis.socket()))
      std::fprintf(stderr, "AOF rewrite did not finish\n");
  }

  const int raw_writes = fsync == "always" ? 20000 : 200000;
  auto start_service = [&](const std::string& binary, const std::string& name) {
    int port = scores::support::free_loopback_port();
    std::string log = (redis.folder() / (name + ".log")).string();
    auto service = std::make_unique<scores::support::ChildProcess>(
        std::vector<std::string>{
            binary, "--port", std::to_string(port), "--redis-socket", redis.socket(), "--threads",
            std::to_string(std::max(64, clients * 2)), "--max-connections-per-address",
            std::to_string(std::max(64, clients * 4)), "--write-burst", "1e9", "--write-rate",
            "1e9", "--claims-per-hour", "0", "--level-coins", "0", "--top-cache-ms", top_cache_ms},
        log);
    if (!wait_for_service(port)) {
      std::fprintf(stderr, "the service %s did not start; see %s\n", binary.c_str(), log.c_str());
      service.reset();
    }
    return std::make_pair(std::move(service), port);
  };
  // The service under test and, with --compare, other builds of it on the same table; each
  // round measures raw Redis and then each of them, so that every ratio comes from the same
  // minutes of a shared machine.
  std::vector<std::string> binaries{RP_SCORES_BINARY};
  binaries.insert(binaries.end(), compare.begin(), compare.end());
  std::vector<std::pair<std::unique_ptr<scores::support::ChildProcess>, int>> services;
  for (size_t i = 0; i < binaries.size(); ++i) {
    services.push_back(start_service(binaries[i], "service" + std::to_string(i)));
    if (!services.back().first) return 1;
  }
  ClientScores scores = seeded_scores(players, clients);
  long failures = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::printf("  -- round %d of %d\n", round, rounds);
    double raw_zadd = redis_benchmark(redis.socket(), clients, raw_writes,
                                      "ZADD bench:zset __rand_int__ m:__rand_int__");
    double raw_range =
        redis_benchmark(redis.socket(), clients, 200000, "ZREVRANGE {rp:lb}:board 0 9 WITHSCORES");
    // The service's own write script, straight to Redis: what the table layout costs there.
    double raw_script =
        redis_benchmark(redis.socket(), clients, raw_writes,
                        "EVALSHA " + write_script +
                            " 6 {rp:lb}:player {rp:lb}:board {rp:lb}:country {rp:lb}:rates "
                            "{rp:lb}:claims: {rp:lb}:rate:bench S bench:__rand_int__ "
                            "owner-hash-of-exactly-32-bytes.. __rand_int__ 0 0 bench 0 0 3600000 "
                            "0 0 1");
    double raw_top_script =
        redis_benchmark(redis.socket(), clients, 200000,
                        "EVALSHA " + top_script + " 2 {rp:lb}:board {rp:lb}:country 10");
    std::printf("  raw redis    ZADD/s %9.0f   ZREVRANGE top 10/s %9.0f\n", raw_zadd, raw_range);
    std::printf("  raw scripts  write script/s %9.0f   top-10 read script/s %9.0f\n", raw_script,
                raw_top_script);
    for (size_t i = 0; i < services.size(); ++i) {
      int port = services[i].second;
      BatchCounts before = batch_counts(port);
      PhaseResult w = run_phase(port, scores, seconds, Mix::Writes);
      BatchCounts after = batch_counts(port);
      PhaseResult r = run_phase(port, scores, seconds, Mix::Reads);
      PhaseResult l = run_phase(port, scores, seconds, Mix::Levels);
      if (services.size() > 1) std::printf("  [%s]\n", binaries[i].c_str());
      print_phase("writes only", w);
      print_phase("reads only", r);
      print_phase("level mix", l);
      // How many writes shared a Redis call (and so an fsync) in the write phase; older builds
      // without these metrics print nothing here.
      if (double batches = after.batches - before.batches; batches > 0)
        std::printf("  write batches: %.1f writes a Redis call, %.2f ms a call\n",
                    (after.writes - before.writes) / batches,
                    1e3 * (after.seconds - before.seconds) / batches);
      std::printf(
          "  ratio to raw redis: writes %.2f of ZADD, reads %.2f of ZREVRANGE; level mix %.0f "
          "levels/s\n",
          raw_zadd > 0 ? w.writes_per_second / raw_zadd : 0,
          raw_range > 0 ? r.reads_per_second / raw_range : 0, l.reads_per_second);
      std::printf("  ratio to its own scripts run raw: writes %.2f, reads %.2f\n",
                  raw_script > 0 ? w.writes_per_second / raw_script : 0,
                  raw_top_script > 0 ? r.reads_per_second / raw_top_script : 0);
      failures += w.failures + r.failures + l.failures;
    }
    std::fflush(stdout);
  }
  return failures == 0 ? 0 : 1;
}

// The replicated set-up: a primary and two replicas (fsync always on each), three Sentinels,
// service instances confirming writes with WAIT, HAProxy with TLS in front. Measures the cost
// of WAIT per write (one instance, writes only, WAIT 1 against WAIT 0 on the same set) and the
// level mix through HAProxy with one and with three instances.
int run_ha(int players, int clients, double seconds, const std::string& top_cache_ms) {
  std::printf(
      "== HA: %d players, %d clients, %.1f s per phase, primary + 2 replicas, fsync always\n",
      players, clients, seconds);
  scores::support::ReplicatedRedis redis;
  std::vector<std::string> sentinels;
  scores::RedisStore::Options options;
  for (int port : redis.sentinel_ports()) {
    options.sentinels.push_back({"127.0.0.1", port});
    sentinels.insert(sentinels.end(), {"--sentinel", "127.0.0.1:" + std::to_string(port)});
  }
  options.master_name = scores::support::ReplicatedRedis::kMasterName;
  options.command_timeout = 30s;
  {
    scores::RedisStore store(options);
    std::vector<scores::RedisStore::Seed> seeds;
    seeds.reserve(players);
    for (int id = 0; id < players; ++id)
      seeds.push_back(
          {player_key(id), seed_score(id), id % 249, scores::SecretHash::of(player_secret(id))});
    auto t0 = Clock::now();
    if (!store.import(seeds)) {
      std::fprintf(stderr, "bulk load failed\n");
      return 1;
    }
    std::printf("  bulk load    %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
  }
  if (!redis.wait_healthy(120s)) std::fprintf(stderr, "replicas did not catch up\n");
  auto instance = [&](int wait, int i) {
    std::vector<std::string> args = sentinels;
    args.insert(
        args.end(),
        {"--sentinel-master", scores::support::ReplicatedRedis::kMasterName, "--wait-replicas",
         std::to_string(wait), "--threads", std::to_string(std::max(64, clients * 2)),
         "--write-burst", "1e9", "--write-rate", "1e9", "--top-cache-ms", top_cache_ms,
         "--trusted-proxy", "127.0.0.1", "--claims-per-hour", "0", "--level-coins", "0"});
    auto service = std::make_unique<scores::support::ServiceInstance>(
        RP_SCORES_BINARY, args,
        (redis.folder() / ("service" + std::to_string(i) + ".log")).string());
    service->start();
    if (!wait_for_service(service->port())) std::fprintf(stderr, "instance %d is not healthy\n", i);
    return service;
  };
  ClientScores scores = seeded_scores(players, clients);
  int failures = 0;
  {
    auto without = instance(0, 0);
    PhaseResult w0 = run_phase(without->port(), scores, seconds, Mix::Writes);
    without.reset();
    auto with = instance(1, 1);
    PhaseResult w1 = run_phase(with->port(), scores, seconds, Mix::Writes);
    print_phase("writes, no WAIT", w0);
    print_phase("writes, WAIT 1", w1);
    std::printf("  WAIT 1 costs %.3f ms per write at p50, %.3f ms at p99; throughput %.2fx\n",
                w1.write_p50 - w0.write_p50, w1.write_p99 - w0.write_p99,
                w0.writes_per_second > 0 ? w1.writes_per_second / w0.writes_per_second : 0);
    failures += w0.failures + w1.failures;
  }
  std::vector<std::unique_ptr<scores::support::ServiceInstance>> instances;
  for (int i = 0; i < 3; ++i) instances.push_back(instance(1, 10 + i));
  double levels[2] = {};
  for (int count : {1, 3}) {
    std::vector<int> ports;
    for (int i = 0; i < count; ++i) ports.push_back(instances[static_cast<size_t>(i)]->port());
    scores::support::LoadBalancer balancer(ports);
    std::this_thread::sleep_for(1s);  // the first health checks
    PhaseResult l =
        run_phase(0, scores, seconds, Mix::Levels,
                  "https://127.0.0.1:" + std::to_string(balancer.port()), balancer.ca_file());
    char name[64];
    std::snprintf(name, sizeof name, "mix via HAProxy, %d instance(s)", count);
    print_phase(name, l);
    levels[count == 3] = l.reads_per_second;
    failures += l.failures;
  }
  std::printf("  level mix through HAProxy: %.0f levels/s with 1 instance, %.0f with 3 (%.2fx)\n",
              levels[0], levels[1], levels[0] > 0 ? levels[1] / levels[0] : 0);
  return failures == 0 ? 0 : 1;
}

constexpr const char* kUsage =
    "usage: scores_load [--players 1000,1000000] [--clients 32] [--seconds 3]\n"
    "                   [--fsync always|everysec|no] [--top-cache-ms N] [--ha]\n"
    "                   [--rounds N] [--compare OTHER-SERVICE-BINARY]...\n";

template <class T>
bool parse_number(const std::string& text, T& out, T low, T high) {
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = std::clamp(value, low, high);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes{1000, 1'000'000};
  int clients = 32;
  double seconds = 3;
  std::string fsync = "always";
  std::string top_cache_ms = "1000";
  bool ha = false;
  int rounds = 1;
  std::vector<std::string> compare;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (name == "--ha") {
      ha = true;
      continue;
    }
    bool ok = i + 1 < argc;
    std::string value = ok ? argv[++i] : "";
    if (!ok) {
      std::fprintf(stderr, "scores_load: %s needs a value\n", name.c_str());
    } else if (name == "--players") {
      sizes.clear();
      std::stringstream list(value);
      for (std::string item; ok && std::getline(list, item, ',');) {
        int players = 0;
        ok = parse_number(item, players, 1, 10'000'000);
        sizes.push_back(players);
      }
      ok = ok && !sizes.empty();
    } else if (name == "--clients") {
      ok = parse_number(value, clients, 1, 1000);
    } else if (name == "--fsync") {
      ok = value == "always" || value == "everysec" || value == "no";
      fsync = value;
    } else if (name == "--top-cache-ms") {
      int ms = 0;
      ok = parse_number(value, ms, 0, 60000);
      top_cache_ms = std::to_string(ms);
    } else if (name == "--rounds") {
      ok = parse_number(value, rounds, 1, 20);
    } else if (name == "--compare") {
      compare.push_back(value);
    } else if (name == "--seconds") {
      ok = parse_number(value, seconds, 0.5, 60.0);
    } else {
      std::fprintf(stderr, "scores_load: unknown option %s\n", name.c_str());
      ok = false;
    }
    if (!ok) {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  int status = 0;
  for (int players : sizes)
    status |= ha ? run_ha(std::clamp(players, 1, 10'000'000), clients, seconds, top_cache_ms)
                 : run(std::clamp(players, 1, 10'000'000), clients, seconds, fsync, top_cache_ms,
                       rounds, compare);
  return status;
}
