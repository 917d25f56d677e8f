#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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
//   {rp:lb}:board      sorted set: member = player key, score = S * 2^22 + tie code
//   {rp:lb}:player     hash: player key -> SHA-256 of the owner's secret (32 raw bytes), then
//                      with the growth bound on its pace, "<ms of its last write> <coins it
//                      may add at once>"
//   {rp:lb}:country    hash: player key -> C
//   {rp:lb}:rates      sorted set: member = a secret's bucket name, score = when its bucket
//                      is next due (ms), dropped once full
//   {rp:lb}:claims:<address>  keys claimed from that address in the current window
// (Paces were kept in a hash {rp:lb}:pace of their own, `migrate` moves them into the
// records; buckets were keys {rp:lb}:rate:<hex> of their own, moved by the first write.)
// S < 2^31 and the tie code < 2^22, so the board's score is exact in a double. Among equal S
// the first to reach it has the highest code, so ranks higher. A top-N read is one ZRANGE of
// the last N members plus N HGETs: O(log n + N). Writes queued together are one call of the
// write script (write_script.h), which decides them one after another, so the limits,
// claiming an unowned key and writing it are one atomic step, and writes Redis once per table.
// The per-secret token bucket a write is taken from, kept in Redis so that every instance
// refuses alike: `burst` writes at once, refilled `per_second` (0: no limit).
struct WriteLimit {
  double burst = 0;
  double per_second = 0;
};

class RedisStore {
 public:
  struct Address {
    std::string host;
    int port = 0;
    bool operator==(const Address&) const = default;
  };
  struct Options {
    std::string host = "127.0.0.1";
    int port = 6379;
    std::string socket;  // a Unix socket path; when set, host and port are not used
    // When any are named, the primary is asked of these Sentinels (under `master_name`)
    // instead of being host:port, and asked again after a connection error or a READONLY
    // answer, so a failover is followed without a restart.
    std::vector<Address> sentinels;
    std::string master_name = "rp-scores";
    // A write is acknowledged only once WAIT reports this many replicas have it (0 = off);
    // otherwise it is answered Unconfirmed after `wait_timeout`.
    int wait_replicas = 0;
    std::chrono::milliseconds wait_timeout{1000};
    std::chrono::milliseconds connect_timeout{250};
    std::chrono::milliseconds command_timeout{1000};
    size_t max_idle_connections = 64;
    std::string password;  // sent with AUTH on every new connection when set
  };

  // Refused: by a guard (the value says which). Unconfirmed: the primary took the write but
  // no replica confirmed it within the WAIT time-out; it may be lost in a failover, so it is
  // not acknowledged (the client retries; repeating a write is harmless).
  enum class Status { Stored, Forbidden, Lower, Refused, Unavailable, Unconfirmed, RateLimited };
  using WriteLimit = scores::WriteLimit;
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
                          const Guard& guard = {}, WriteLimit limit = {});
  WriteResult write_country(std::string_view key, std::string_view owner_hash, int64_t country,
                            const Guard& guard = {}, WriteLimit limit = {});
  // The same writes without waiting: `done` gets the result later, on the store's writer
  // thread (it must not block), once the pipeline that carried the write is answered.
  using WriteDone = std::function<void(WriteResult)>;
  void write_score(std::string_view key, std::string_view owner_hash, int64_t score,
                   const Guard& guard, WriteLimit limit, WriteDone done);
  void write_country(std::string_view key, std::string_view owner_hash, int64_t country,
                     const Guard& guard, WriteLimit limit, WriteDone done);
  // Moves a table kept in an old layout (tie code in the member; paces in a hash of their own)
  // into the current one, once per process, before the first read or write; false while Redis
  // cannot be reached.
  bool migrate();
  // The last `count` entries in ascending score order, or nullopt when Redis is unreachable.
  std::optional<std::vector<Entry>> top(int count);
  bool ping();
  // The primary in use, "host:port", or empty while none is known.
  std::string primary() const;
  // Redis commands that failed (connection lost, error answers, unconfirmed writes).
  uint64_t errors() const { return errors_.load(std::memory_order_relaxed); }
  // The store's lines for /metrics: errors, the primary in use, its changes, unconfirmed
  // writes, the write batches and their time in Redis.
  std::string metrics_text() const;
  // Bulk import through the write script the writes use, in batches; false if Redis refused
  // or dropped part of it.
  bool import(const std::vector<Seed>& seeds);
  // The SHA-1s that EVALSHA knows the scripts by (the load driver times them raw).
  const std::string& write_sha1() const { return write_script_.sha1; }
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

  using Command = std::vector<std::string_view>;
  struct Connection {
    ContextPtr context;
    uint64_t epoch = 0;  // the primary it was opened to; older ones are not reused
  };

  // A connection to the primary, asking the Sentinels first when none is known.
  std::optional<Connection> connect();
  ContextPtr open(const Address& address, bool log_failure);
  // Asks the Sentinels for the primary unless another thread already did after `seen_epoch`.
  void discover(uint64_t seen_epoch);
  // The connection opened at `epoch` failed or met a replica: forget that primary.
  void forget(uint64_t epoch);
  // Sends `commands` as one pipeline on one connection and returns their replies. A pooled
  // connection that turns out dead (Redis restarted) and, with Sentinels, a lost or demoted
  // primary are retried on a fresh connection (the scripts are safe to repeat). Empty when
  // no primary can be reached.
  std::vector<ReplyPtr> execute(const std::vector<Command>& commands);
  ReplyPtr command(const Command& args);
  // EVALSHA, falling back to EVAL when Redis has lost its script cache, followed by WAIT
  // when `confirm` and replicas are asked for. The script's reply, and WAIT's when sent.
  std::pair<ReplyPtr, ReplyPtr> run(const Script& script, const std::vector<std::string_view>& keys,
                                    const std::vector<std::string_view>& args, bool confirm);
  // A write's status and value as the script answered them, and how many replicas WAIT
  // counted (none when not asked).
  WriteResult write_result(int64_t code, int64_t value, std::optional<long long> confirmed_by);
  // Concurrent writes go out together: one call of the write script on one connection, with
  // one WAIT after it, so a burst of writes costs one round trip (and one replica wait)
  // instead of one each. The writer thread sends whatever is queued while the call before is
  // answered, so writers never wait on each other and a busy writer needs no wake-up.
  struct Pending {
    std::vector<std::string> args;  // the write's 13 arguments to the script
    std::string claims_key;         // its address's claim counter
    std::string old_bucket_key;     // its secret's bucket in the older layout
    // The script's status and value (none when the write failed), and how many replicas
    // WAIT counted.
    std::function<void(std::optional<std::pair<int64_t, int64_t>>, std::optional<long long>)> done;
  };
  static constexpr size_t kMaxBatch = 256;
  void enqueue(std::unique_ptr<Pending> pending);
  void write_loop();
  void flush(std::vector<std::unique_ptr<Pending>>& batch);
  void write_value(char kind, std::string_view key, std::string_view owner_hash, int64_t value,
                   const Guard& guard, WriteLimit limit, WriteDone done);
  WriteResult wait_for(const std::function<void(WriteDone)>& start);
  static std::vector<std::string> guard_args(const Guard& guard);
  void report(bool up, std::string_view detail);
  void note_confirming(bool confirmed);

  Options options_;
  Script write_script_;
  Script top_script_;
  Script migrate_script_;
  Script move_pace_script_;
  std::atomic<bool> migrated_{false};
  std::mutex migrate_mutex_;
  std::mutex batch_mutex_;
  std::condition_variable batch_wanted_;
  std::deque<std::unique_ptr<Pending>> batch_queue_;
  bool writer_idle_ = false;  // the writer thread waits for writes
  bool stopping_ = false;
  std::mutex pool_mutex_;
  std::vector<Connection> idle_;
  std::atomic<bool> up_{true};
  std::atomic<uint64_t> refused_while_down_{0};
  std::atomic<bool> confirming_{true};
  std::atomic<uint64_t> errors_{0};
  std::atomic<uint64_t> unconfirmed_{0};
  std::atomic<uint64_t> primary_changes_{0};
  // The write batches sent, the writes they carried and their time in Redis (WAIT included):
  // how well concurrent writes share a call, and so an fsync, shows in their ratio.
  std::atomic<uint64_t> write_batches_{0};
  std::atomic<uint64_t> batched_writes_{0};
  std::atomic<uint64_t> batch_micros_{0};

  mutable std::mutex primary_mutex_;
  std::optional<Address> primary_;  // always host:port without Sentinels
  uint64_t epoch_ = 1;              // moves whenever the primary is forgotten or changes
  std::mutex discovery_mutex_;
  std::chrono::steady_clock::time_point last_failed_discovery_{};
  std::optional<Address> last_logged_primary_;
  std::thread writer_;  // last member: started once everything it uses exists
};

}  // namespace scores
