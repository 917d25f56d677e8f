#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct redisContext;
struct redisReply;

namespace scores {

// The bounds a write is held to, checked in the same script that writes (so every
// instance refuses alike, and atomically with the write). The defaults check nothing.
struct WriteGuard {
  std::string address;            // the client's, for its claims of new keys
  int64_t now_ms = 0;             // the writer's clock
  int64_t claims_per_window = 0;  // new keys an address may claim per window; 0 = any
  int64_t claim_window_ms = 3'600'000;
  int64_t first_score = 0;  // the most a new key may hold at once
  // After that a score may grow by level_coins every shortest_level_ms (0 coins = any).
  int64_t level_coins = 0;
  int64_t shortest_level_ms = 1;
};

// The score table in Redis. Layout, all under one hash tag so the scripts may touch every key
// (and a cluster keeps them on one node):
//   {rp:lb}:rank     sorted set: score S, member = 16-digit tie code + player key
//   {rp:lb}:player   hash: player key -> SHA-256 of the owner's secret (32 raw bytes), then,
//                    once the player has a score, its tie code and S in decimal
//   {rp:lb}:country  hash: player key -> C
//   {rp:lb}:seq      counter the tie codes come from
//   {rp:lb}:pace     hash: player key -> "<ms of its last write> <coins it may add at once>"
//   {rp:lb}:claims:<address>  keys claimed from that address in the current window
// The tie code is 2^53-1 minus a counter taken when a player reaches a new S, so among equal
// scores the member of whoever reached that score first sorts last, i.e. ranks higher.
// A top-N read is one ZRANGE of the last N members plus N HGETs: O(log n + N). A write is one
// Lua script (raising S: HGET, ZREM, INCR, HSET, ZADD), so claiming an unowned key and
// writing it is atomic.
class RedisStore {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string socket;  // a Unix socket path; when set, host and port are not used
    std::chrono::milliseconds connect_timeout{250};
    std::chrono::milliseconds command_timeout{1000};
    size_t max_idle_connections = 64;
    std::string password;  // sent with AUTH on every new connection when set
  };

  enum class Status { Stored, Forbidden, Lower, Refused, Unavailable };
  struct WriteResult {
    Status status;
    // The stored value; for Lower the higher score kept; for Refused the reason
    // (kClaimsRefused or kGrowthRefused).
    int64_t value = 0;
  };
  static constexpr int64_t kClaimsRefused = 1;
  static constexpr int64_t kGrowthRefused = 2;

  using Guard = WriteGuard;

  struct Entry {
    std::string key;
    int64_t score = 0;
    std::optional<int64_t> country;
  };

  struct Seed {
    std::string key;
    int64_t score = 0;
    int64_t country = -1;
    std::string owner_hash;
  };

  explicit RedisStore(Options options);
  ~RedisStore();
  RedisStore(const RedisStore&) = delete;
  RedisStore& operator=(const RedisStore&) = delete;

  WriteResult write_score(std::string_view key, std::string_view owner_hash, int64_t score,
                          const Guard& guard = {});
  WriteResult write_country(std::string_view key, std::string_view owner_hash, int64_t country,
                            const Guard& guard = {});
  // The last `count` entries in ascending score order, or nullopt when Redis is unreachable.
  std::optional<std::vector<Entry>> top(int count);
  bool ping();
  // Bulk import through the same scripts the writes use, pipelined on one connection in
  // batches; false if Redis refused or dropped part of it.
  bool import(const std::vector<Seed>& seeds);
  // The SHA-1s that EVALSHA knows the scripts by (the load driver times them raw).
  const std::string& write_score_sha1() const { return write_score_script_.sha1; }
  const std::string& top_sha1() const { return top_script_.sha1; }

 private:
  struct ContextDeleter {
    void operator()(redisContext* context) const;
  };
  struct ReplyDeleter {
    void operator()(redisReply* reply) const;
  };
  using ContextPtr = std::unique_ptr<redisContext, ContextDeleter>;
  using ReplyPtr = std::unique_ptr<redisReply, ReplyDeleter>;
  struct Script {
    std::string source;
    std::string sha1;
  };

  ContextPtr connect();
  // Runs one command; a pooled connection that turns out dead (Redis restarted) is replaced
  // and the command tried once more. Null when Redis cannot be reached.
  ReplyPtr command(const std::vector<std::string_view>& args);
  // EVALSHA, falling back to EVAL when Redis has lost its script cache.
  ReplyPtr run(const Script& script, const std::vector<std::string_view>& keys,
               const std::vector<std::string_view>& args);
  WriteResult write_result(const ReplyPtr& reply);
  static std::vector<std::string> guard_args(const Guard& guard);
  void report(bool up, std::string_view detail);

  Options options_;
  Script write_score_script_;
  Script write_country_script_;
  Script top_script_;
  std::mutex pool_mutex_;
  std::vector<ContextPtr> idle_;
  std::atomic<bool> up_{true};
  std::atomic<uint64_t> refused_while_down_{0};
};

}  // namespace scores
