#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <latch>

#include "write_script.h"

namespace scores {
namespace {

// The table before tie codes moved into the score: member = 16-digit tie code + key, score = S,
// and a counter the tie codes came from. Moved into kBoardKey once, then gone.
constexpr std::string_view kOldRankKey = "{rp:lb}:rank";
constexpr std::string_view kOldSeqKey = "{rp:lb}:seq";
constexpr std::string_view kBoardKey = "{rp:lb}:board";
constexpr std::string_view kPlayerKey = "{rp:lb}:player";
constexpr std::string_view kCountryKey = "{rp:lb}:country";
constexpr std::string_view kRatesKey = "{rp:lb}:rates";
// A secret's bucket before the buckets moved into kRatesKey: the first write moves it.
constexpr std::string_view kOldRatePrefix = "{rp:lb}:rate:";
constexpr std::string_view kPaceKey = "{rp:lb}:pace";

// The claim counter of one client address.
std::string claims_key(std::string_view address) {
  return "{rp:lb}:claims:" + std::string(address);
}

// KEYS: board, country. ARGV: count. Replies key, score, country (nil when none) per entry,
// ascending. Marked read-only so it may also run on a replica.
constexpr const char* kTopLua = R"lua(#!lua flags=no-writes
local members = redis.call('ZRANGE', KEYS[1], -tonumber(ARGV[1]), -1, 'WITHSCORES')
local out = {}
for i = 1, #members, 2 do
  out[#out + 1] = members[i]
  out[#out + 1] = math.floor(tonumber(members[i + 1]) / 4194304)
  out[#out + 1] = redis.call('HGET', KEYS[2], members[i])
end
return out
)lua";

// The one-time move of the old table, a batch of ARGV[1] players per call, highest first. In
// the old table equal scores sorted by tie code, earliest arrival last; taken from the top,
// the earliest comes first and so keeps the highest code at its S. Player records lose the
// old tie code and S (the owner hash stays). KEYS: old rank, board, player, old counter.
// Replies the number of players still to move.
constexpr const char* kMigrateLua = R"lua(
local members = redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1, 'REV', 'WITHSCORES')
for i = 1, #members, 2 do
  local key = string.sub(members[i], 17)
  local base = tonumber(members[i + 1]) * 4194304
  if not redis.call('ZSCORE', KEYS[2], key) then
    local lowest = redis.call('ZRANGE', KEYS[2], base, base + 4194303, 'BYSCORE', 'LIMIT', 0, 1,
                              'WITHSCORES')
    local code = base + 4194303
    if #lowest > 0 then code = math.max(base, tonumber(lowest[2]) - 1) end
    redis.call('ZADD', KEYS[2], code, key)
  end
  redis.call('ZREM', KEYS[1], members[i])
  local record = redis.call('HGET', KEYS[3], key)
  if record and #record > 32 then redis.call('HSET', KEYS[3], key, string.sub(record, 1, 32)) end
end
local left = redis.call('ZCARD', KEYS[1])
if left == 0 then redis.call('DEL', KEYS[4]) end
return left
)lua";

// The one-time move of the paces kept in their own hash (before they joined the player
// records) into the records, a batch of about ARGV[2] per call from HSCAN cursor ARGV[1]. A
// record that already holds a pace (written since by this version) keeps its own. KEYS: old
// pace hash, player. Replies the next cursor and the paces still to move.
constexpr const char* kMovePaceLua = R"lua(
local scan = redis.call('HSCAN', KEYS[1], ARGV[1], 'COUNT', tonumber(ARGV[2]))
local items = scan[2]
for i = 1, #items, 2 do
  local record = redis.call('HGET', KEYS[2], items[i])
  if record and #record == 32 then redis.call('HSET', KEYS[2], items[i], record .. items[i + 1]) end
  redis.call('HDEL', KEYS[1], items[i])
end
return {scan[1], redis.call('HLEN', KEYS[1])}
)lua";

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string sha1_hex(std::string_view text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  std::string hex;
  char byte[3];
  for (unsigned char c : digest) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    hex += byte;
  }
  return hex;
}

timeval to_timeval(std::chrono::milliseconds ms) {
  return {static_cast<time_t>(ms.count() / 1000),
          static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
}

std::optional<int64_t> to_integer(const redisReply* reply) {
  if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
  if (reply->type != REDIS_REPLY_STRING) return std::nullopt;
  char* end = nullptr;
  std::string text(reply->str, reply->len);
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0') return std::nullopt;
  return value;
}

// EVALSHA's arguments; the key count is one of the views, so `count` must outlive them.
std::vector<std::string_view> evalsha_args(std::string_view sha1, std::string& count,
                                           const std::vector<std::string_view>& keys,
                                           const std::vector<std::string_view>& args) {
  count = std::to_string(keys.size());
  std::vector<std::string_view> argv{"EVALSHA", sha1, count};
  argv.insert(argv.end(), keys.begin(), keys.end());
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

void append(redisContext* context, const std::vector<std::string_view>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (auto arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data());
}

// Errors by which Redis says it cannot serve now, rather than that the command was wrong.
bool is_transient_error(const redisReply* reply) {
  if (reply->type != REDIS_REPLY_ERROR) return false;
  std::string_view text(reply->str, reply->len);
  for (std::string_view prefix :
       {"LOADING", "BUSY", "MASTERDOWN", "TRYAGAIN", "CLUSTERDOWN", "READONLY", "NOREPLICAS"})
    if (text.starts_with(prefix)) return true;
  return false;
}

}  // namespace

void RedisStore::ContextDeleter::operator()(redisContext* context) const {
  redisFree(context);
}
void RedisStore::ReplyDeleter::operator()(redisReply* reply) const {
  freeReplyObject(reply);
}

RedisStore::RedisStore(Options options)
    : options_(std::move(options)),
      write_script_{kWriteBatchLua, sha1_hex(kWriteBatchLua)},
      top_script_{kTopLua, sha1_hex(kTopLua)},
      migrate_script_{kMigrateLua, sha1_hex(kMigrateLua)},
      move_pace_script_{kMovePaceLua, sha1_hex(kMovePaceLua)} {
  if (options_.sentinels.empty()) primary_ = Address{options_.host, options_.port};
  writer_ = std::thread([this] { write_loop(); });
}

RedisStore::~RedisStore() {
  {
    std::lock_guard lock(batch_mutex_);
    stopping_ = true;
  }
  batch_wanted_.notify_all();
  writer_.join();
}

RedisStore::ContextPtr RedisStore::open(const Address& address, bool log_failure) {
  timeval timeout = to_timeval(options_.connect_timeout);
  // Without Sentinels the one Redis may be named by a Unix socket instead.
  bool unix_socket = options_.sentinels.empty() && !options_.socket.empty();
  ContextPtr context(unix_socket
                         ? redisConnectUnixWithTimeout(options_.socket.c_str(), timeout)
                         : redisConnectWithTimeout(address.host.c_str(), address.port, timeout));
  if (!context || context->err) {
    if (log_failure) report(false, context ? context->errstr : "cannot allocate a connection");
    return nullptr;
  }
  if (redisSetTimeout(context.get(), to_timeval(options_.command_timeout)) != REDIS_OK) {
    if (log_failure) report(false, context->errstr);
    return nullptr;
  }
  if (!options_.password.empty()) {
    ReplyPtr reply(static_cast<redisReply*>(redisCommand(
        context.get(), "AUTH %b", options_.password.data(), options_.password.size())));
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
      if (log_failure) report(false, reply ? "AUTH refused" : context->errstr);
      return nullptr;
    }
  }
  return context;
}

std::optional<RedisStore::Connection> RedisStore::connect() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::optional<Address> address;
    uint64_t epoch = 0;
    {
      std::lock_guard lock(primary_mutex_);
      address = primary_;
      epoch = epoch_;
    }
    if (!address) {
      if (attempt > 0) break;
      discover(epoch);
      continue;
    }
    ContextPtr context = open(*address, true);
    if (context) return Connection{std::move(context), epoch};
    if (options_.sentinels.empty()) return std::nullopt;
    forget(epoch);
  }
  report(false, "no primary known to the Sentinels");
  return std::nullopt;
}

void RedisStore::discover(uint64_t seen_epoch) {
  std::lock_guard discovery(discovery_mutex_);
  {
    std::lock_guard lock(primary_mutex_);
    if (epoch_ != seen_epoch && primary_) return;  // another thread found it meanwhile
  }
  // While no primary exists every request would ask again; a failed round is not repeated
  // for a moment, so an outage costs each request nothing and the Sentinels little.
  auto now = std::chrono::steady_clock::now();
  if (now - last_failed_discovery_ < std::chrono::milliseconds(50)) return;
  std::optional<Address> found;
  for (const Address& sentinel : options_.sentinels) {
    ContextPtr context(redisConnectWithTimeout(sentinel.host.c_str(), sentinel.port,
                                               to_timeval(options_.connect_timeout)));
    if (!context || context->err) continue;
    redisSetTimeout(context.get(), to_timeval(options_.connect_timeout));
    ReplyPtr reply(static_cast<redisReply*>(
        redisCommand(context.get(), "SENTINEL get-master-addr-by-name %b",
                     options_.master_name.data(), options_.master_name.size())));
    if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2 ||
        reply->element[0]->type != REDIS_REPLY_STRING)
      continue;
    auto port = to_integer(reply->element[1]);
    if (!port || *port < 1 || *port > 65535) continue;
    Address candidate{std::string(reply->element[0]->str, reply->element[0]->len),
                      static_cast<int>(*port)};
    // A Sentinel may still name a primary that has just been demoted or is gone: only one
    // that says it is a master is taken.
    ContextPtr probe = open(candidate, false);
    if (!probe) continue;
    ReplyPtr role(static_cast<redisReply*>(redisCommand(probe.get(), "ROLE")));
    if (role && role->type == REDIS_REPLY_ARRAY && role->elements > 0 &&
        role->element[0]->type == REDIS_REPLY_STRING &&
        std::string_view(role->element[0]->str, role->element[0]->len) == "master") {
      found = std::move(candidate);
      break;
    }
  }
  std::lock_guard lock(primary_mutex_);
  if (!found) {
    last_failed_discovery_ = now;
    return;
  }
  if (primary_ != found) {
    primary_ = found;
    ++epoch_;
  }
  if (last_logged_primary_ != found) {  // a change of primary is logged once
    primary_changes_.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "ricochet-paint-scores: redis primary is %s:%d\n", found->host.c_str(),
                 found->port);
    last_logged_primary_ = found;
  }
}

void RedisStore::forget(uint64_t epoch) {
  {
    std::lock_guard lock(primary_mutex_);
    if (options_.sentinels.empty() || epoch_ != epoch) {
      // Without Sentinels the address stays; only the connections as old as this one go.
    } else {
      primary_.reset();
      ++epoch_;
    }
  }
  std::lock_guard lock(pool_mutex_);
  std::erase_if(idle_, [&](const Connection& c) { return c.epoch <= epoch; });
}

std::string RedisStore::primary() const {
  if (options_.sentinels.empty() && !options_.socket.empty()) return "unix:" + options_.socket;
  std::lock_guard lock(primary_mutex_);
  if (!primary_) return {};
  return primary_->host + ":" + std::to_string(primary_->port);
}

std::string RedisStore::metrics_text() const {
  std::string address = primary();
  std::string escaped;
  for (char c : address) {
    if (c == '"' || c == '\\') escaped += '\\';
    if (c != '\n') escaped += c;
  }
  auto count = [](const std::atomic<uint64_t>& n) { return std::to_string(n.load()); };
  std::string out =
      "# HELP rp_scores_redis_errors_total Redis commands that failed or met a lost connection.\n"
      "# TYPE rp_scores_redis_errors_total counter\n"
      "rp_scores_redis_errors_total " +
      count(errors_) +
      "\n"
      "# HELP rp_scores_unconfirmed_writes_total Writes no replica confirmed in time (503).\n"
      "# TYPE rp_scores_unconfirmed_writes_total counter\n"
      "rp_scores_unconfirmed_writes_total " +
      count(unconfirmed_) +
      "\n"
      "# HELP rp_scores_redis_primary_changes_total Primaries taken up from the Sentinels.\n"
      "# TYPE rp_scores_redis_primary_changes_total counter\n"
      "rp_scores_redis_primary_changes_total " +
      count(primary_changes_) +
      "\n"
      "# HELP rp_scores_write_batch_writes_total Writes carried by the write batches.\n"
      "# TYPE rp_scores_write_batch_writes_total counter\n"
      "rp_scores_write_batch_writes_total " +
      count(batched_writes_) +
      "\n"
      "# HELP rp_scores_write_batch_seconds Time from a write batch's sending to its answer.\n"
      "# TYPE rp_scores_write_batch_seconds summary\n"
      "rp_scores_write_batch_seconds_sum " +
      std::to_string(static_cast<double>(batch_micros_.load()) / 1e6) +
      "\n"
      "rp_scores_write_batch_seconds_count " +
      count(write_batches_) +
      "\n"
      "# HELP rp_scores_redis_primary The Redis primary in use (absent while none is known).\n"
      "# TYPE rp_scores_redis_primary gauge\n";
  if (!escaped.empty()) out += "rp_scores_redis_primary{address=\"" + escaped + "\"} 1\n";
  return out;
}

std::vector<RedisStore::ReplyPtr> RedisStore::execute(const std::vector<Command>& commands) {
  // Attempts: a stale pooled connection, then a fresh one, then (with Sentinels) one to the
  // primary they name after a failover.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::optional<Connection> connection;
    {
      std::lock_guard lock(pool_mutex_);
      if (!idle_.empty()) {
        connection = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    bool pooled = connection.has_value();
    if (pooled) {
      std::lock_guard lock(primary_mutex_);
      if (connection->epoch != epoch_) {  // opened to a primary since forgotten
        connection.reset();
        pooled = false;
      }
    }
    if (!connection) connection = connect();
    if (!connection) return {};
    redisContext* context = connection->context.get();
    for (const Command& args : commands) append(context, args);
    std::vector<ReplyPtr> replies;
    bool broken = false;
    for (size_t i = 0; i < commands.size(); ++i) {
      void* raw = nullptr;
      if (redisGetReply(context, &raw) != REDIS_OK || !raw) {
        broken = true;
        break;
      }
      replies.emplace_back(static_cast<redisReply*>(raw));
    }
    bool demoted = !broken && !options_.sentinels.empty() && !replies.empty() &&
                   replies[0]->type == REDIS_REPLY_ERROR &&
                   std::string_view(replies[0]->str, replies[0]->len).starts_with("READONLY");
    if (!broken && !demoted) {
      // Redis answers, but may not serve yet (loading its data after a restart, busy with a
      // script, a replica cut off from its primary, a primary short of replicas): that is an
      // outage too, not an error of this request, and the connection itself is sound.
      bool serving = !is_transient_error(replies[0].get());
      if (serving)
        report(true, {});
      else
        report(false, std::string_view(replies[0]->str, replies[0]->len));
      {
        std::lock_guard lock(pool_mutex_);
        if (idle_.size() < options_.max_idle_connections) idle_.push_back(std::move(*connection));
      }
      if (!serving) {
        errors_.fetch_add(1, std::memory_order_relaxed);
        return {};
      }
      return replies;
    }
    errors_.fetch_add(1, std::memory_order_relaxed);
    // A broken connection is dropped. A pooled one may simply predate a Redis restart, so
    // its idle siblings, as old as it, go too; with Sentinels the primary itself may be gone
    // or demoted (READONLY), and is asked for again.
    if (!pooled && options_.sentinels.empty()) {
      report(false, context->errstr);
      return {};
    }
    forget(connection->epoch);
  }
  report(false, "connection lost");
  return {};
}

RedisStore::ReplyPtr RedisStore::command(const Command& args) {
  auto replies = execute({args});
  if (replies.empty()) return nullptr;
  return std::move(replies[0]);
}

std::pair<RedisStore::ReplyPtr, RedisStore::ReplyPtr> RedisStore::run(
    const Script& script, const std::vector<std::string_view>& keys,
    const std::vector<std::string_view>& args, bool confirm) {
  std::string key_count;
  std::vector<Command> commands{evalsha_args(script.sha1, key_count, keys, args)};
  // WAIT goes in the same pipeline, on the same connection: one round trip, and it waits for
  // the replicas to reach this connection's write.
  std::string replicas = std::to_string(options_.wait_replicas);
  std::string timeout = std::to_string(options_.wait_timeout.count());
  bool wait = confirm && options_.wait_replicas > 0;
  if (wait) commands.push_back({"WAIT", replicas, timeout});
  auto replies = execute(commands);
  if (!replies.empty() && replies[0]->type == REDIS_REPLY_ERROR &&
      std::string_view(replies[0]->str, replies[0]->len).starts_with("NOSCRIPT")) {
    commands[0][0] = "EVAL";
    commands[0][1] = script.source;
    replies = execute(commands);
  }
  if (replies.empty()) return {};
  if (replies[0]->type == REDIS_REPLY_ERROR) {
    errors_.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "ricochet-paint-scores: redis error: %.*s\n",
                 static_cast<int>(replies[0]->len), replies[0]->str);
    return {};
  }
  return {std::move(replies[0]), wait ? std::move(replies[1]) : nullptr};
}

void RedisStore::note_confirming(bool confirmed) {
  if (confirming_.exchange(confirmed) == confirmed) return;
  if (confirmed)
    std::fprintf(stderr, "ricochet-paint-scores: replicas confirm writes again\n");
  else
    std::fprintf(stderr,
                 "ricochet-paint-scores: writes not confirmed by %d replica(s) within %lld ms;"
                 " answering 503\n",
                 options_.wait_replicas, static_cast<long long>(options_.wait_timeout.count()));
}

void RedisStore::enqueue(std::unique_ptr<Pending> pending) {
  bool wake = false;
  {
    std::lock_guard lock(batch_mutex_);
    batch_queue_.push_back(std::move(pending));
    wake = writer_idle_;
  }
  // A writer thread that is sending a batch takes this write with the next one unasked.
  if (wake) batch_wanted_.notify_one();
}

void RedisStore::write_loop() {
  std::vector<std::unique_ptr<Pending>> batch;
  std::unique_lock lock(batch_mutex_);
  for (;;) {
    writer_idle_ = true;
    batch_wanted_.wait(lock, [&] { return !batch_queue_.empty() || stopping_; });
    writer_idle_ = false;
    // Writes still queued when the store goes are sent first: their writers wait for them.
    if (batch_queue_.empty()) return;
    size_t take = std::min(batch_queue_.size(), kMaxBatch);
    for (size_t i = 0; i < take; ++i) {
      batch.push_back(std::move(batch_queue_.front()));
      batch_queue_.pop_front();
    }
    lock.unlock();
    if (migrate()) {
      flush(batch);
    } else {
      for (auto& pending : batch) pending->done(std::nullopt, std::nullopt);
    }
    batch.clear();
    lock.lock();
  }
}

void RedisStore::flush(std::vector<std::unique_ptr<Pending>>& batch) {
  // One call of the write script carries the whole batch: the tables' keys, then each
  // write's claim counter and older bucket, then each write's arguments.
  std::string key_count = std::to_string(4 + 2 * batch.size());
  Command call{"EVALSHA", write_script_.sha1, key_count, kPlayerKey,
               kBoardKey, kCountryKey,        kRatesKey};
  call.reserve(call.size() + batch.size() * 15);
  for (const auto& pending : batch) {
    call.push_back(pending->claims_key);
    call.push_back(pending->old_bucket_key);
  }
  for (const auto& pending : batch)
    call.insert(call.end(), pending->args.begin(), pending->args.end());
  std::string replicas = std::to_string(options_.wait_replicas);
  std::string timeout = std::to_string(options_.wait_timeout.count());
  bool wait = options_.wait_replicas > 0;
  std::vector<Command> commands{call};
  // One WAIT after the call covers every write in it: it waits for the replicas to reach
  // this connection's last write.
  if (wait) commands.push_back({"WAIT", replicas, timeout});
  auto sent = std::chrono::steady_clock::now();
  auto replies = execute(commands);
  auto is_noscript = [](const std::vector<ReplyPtr>& r) {
    return !r.empty() && r[0]->type == REDIS_REPLY_ERROR &&
           std::string_view(r[0]->str, r[0]->len).starts_with("NOSCRIPT");
  };
  // Redis lost its script cache (a restart, a new primary): the call goes again with the
  // script's source, which loads it for the next one.
  if (is_noscript(replies)) {
    commands[0][0] = "EVAL";
    commands[0][1] = write_script_.source;
    replies = execute(commands);
  }
  write_batches_.fetch_add(1, std::memory_order_relaxed);
  batched_writes_.fetch_add(batch.size(), std::memory_order_relaxed);
  batch_micros_.fetch_add(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - sent)
                                .count()),
      std::memory_order_relaxed);
  const redisReply* answer = replies.size() == commands.size() ? replies[0].get() : nullptr;
  if (answer && answer->type == REDIS_REPLY_ERROR) {
    errors_.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "ricochet-paint-scores: redis error: %.*s\n",
                 static_cast<int>(answer->len), answer->str);
    answer = nullptr;
  }
  if (answer && (answer->type != REDIS_REPLY_ARRAY || answer->elements != 2 * batch.size())) {
    errors_.fetch_add(1, std::memory_order_relaxed);
    std::fprintf(stderr, "ricochet-paint-scores: redis answered the writes in a shape not asked\n");
    answer = nullptr;
  }
  std::optional<long long> confirmed_by;
  if (answer && wait && replies.back()->type == REDIS_REPLY_INTEGER)
    confirmed_by = replies.back()->integer;
  for (size_t i = 0; i < batch.size(); ++i) {
    std::optional<std::pair<int64_t, int64_t>> result;
    if (answer) {
      auto code = to_integer(answer->element[2 * i]);
      auto value = to_integer(answer->element[2 * i + 1]);
      if (code && value) result = {*code, *value};
    }
    batch[i]->done(result, confirmed_by);
  }
}

RedisStore::WriteResult RedisStore::write_result(int64_t code, int64_t value,
                                                 std::optional<long long> confirmed_by) {
  switch (code) {
    case 200:
      break;
    case 403:
      return {Status::Forbidden, 0};
    case 409:
      return {Status::Lower, value};
    case 429:
      return {Status::RateLimited, 0};
    case 422:
      return {Status::Refused, value};
    default:
      errors_.fetch_add(1, std::memory_order_relaxed);
      std::fprintf(stderr, "ricochet-paint-scores: redis refused a malformed write (%lld)\n",
                   static_cast<long long>(code));
      return {Status::Unavailable};
  }
  if (options_.wait_replicas > 0) {
    bool confirmed = confirmed_by && *confirmed_by >= options_.wait_replicas;
    note_confirming(confirmed);
    if (!confirmed) {
      unconfirmed_.fetch_add(1, std::memory_order_relaxed);
      return {Status::Unconfirmed, value};
    }
  }
  return {Status::Stored, value};
}

bool RedisStore::migrate() {
  if (migrated_.load(std::memory_order_acquire)) return true;
  std::lock_guard lock(migrate_mutex_);
  if (migrated_.load(std::memory_order_relaxed)) return true;
  // Batches keep Redis free for other clients in between; each instance may run them at once.
  for (int batch = 0; batch < 100000; ++batch) {
    ReplyPtr left =
        run(migrate_script_, {kOldRankKey, kBoardKey, kPlayerKey, kOldSeqKey}, {"1000"}, false)
            .first;
    if (!left || left->type != REDIS_REPLY_INTEGER) return false;
    if (left->integer == 0) break;
    if (batch == 0)
      std::fprintf(stderr, "ricochet-paint-scores: moving the score table to its new layout\n");
  }
  // Then the paces into the player records; one HSCAN of a missing key once they are.
  std::string cursor = "0";
  for (int batch = 0; batch < 100000; ++batch) {
    ReplyPtr moved = run(move_pace_script_, {kPaceKey, kPlayerKey}, {cursor, "1000"}, false).first;
    if (!moved || moved->type != REDIS_REPLY_ARRAY || moved->elements != 2 ||
        moved->element[0]->type != REDIS_REPLY_STRING)
      return false;
    cursor.assign(moved->element[0]->str, moved->element[0]->len);
    auto left = to_integer(moved->element[1]);
    if (!left) return false;
    if (cursor == "0" && *left == 0) break;
    if (batch == 0)
      std::fprintf(stderr, "ricochet-paint-scores: moving the players' paces into their records\n");
  }
  migrated_.store(true, std::memory_order_release);
  return true;
}

std::vector<std::string> RedisStore::guard_args(const Guard& guard) {
  return {std::to_string(guard.now_ms),
          std::to_string(guard.claims_per_window),
          std::to_string(guard.claim_window_ms),
          std::to_string(guard.first_score),
          std::to_string(guard.level_coins),
          std::to_string(std::max<int64_t>(1, guard.shortest_level_ms))};
}

void RedisStore::write_value(char kind, std::string_view key, std::string_view owner_hash,
                             int64_t value, const Guard& guard, WriteLimit limit, WriteDone done) {
  auto pending = std::make_unique<Pending>();
  std::string bucket = hex(owner_hash);
  pending->claims_key = claims_key(guard.address);
  pending->old_bucket_key = std::string(kOldRatePrefix) + bucket;
  pending->args = {std::string(1, kind),
                   std::string(key),
                   std::string(owner_hash),
                   std::to_string(value),
                   std::to_string(limit.burst),
                   std::to_string(limit.per_second),
                   std::move(bucket)};
  for (std::string& extra : guard_args(guard)) pending->args.push_back(std::move(extra));
  pending->done = [this, done = std::move(done)](std::optional<std::pair<int64_t, int64_t>> result,
                                                 std::optional<long long> confirmed_by) {
    done(result ? write_result(result->first, result->second, confirmed_by)
                : WriteResult{Status::Unavailable});
  };
  enqueue(std::move(pending));
}

void RedisStore::write_score(std::string_view key, std::string_view owner_hash, int64_t score,
                             const Guard& guard, WriteLimit limit, WriteDone done) {
  write_value('S', key, owner_hash, score, guard, limit, std::move(done));
}

void RedisStore::write_country(std::string_view key, std::string_view owner_hash, int64_t country,
                               const Guard& guard, WriteLimit limit, WriteDone done) {
  write_value('C', key, owner_hash, country, guard, limit, std::move(done));
}

RedisStore::WriteResult RedisStore::wait_for(const std::function<void(WriteDone)>& start) {
  std::promise<WriteResult> result;
  auto answer = result.get_future();
  start([&result](WriteResult r) { result.set_value(r); });
  return answer.get();
}

RedisStore::WriteResult RedisStore::write_score(std::string_view key, std::string_view owner_hash,
                                                int64_t score, const Guard& guard,
                                                WriteLimit limit) {
  return wait_for(
      [&](WriteDone done) { write_score(key, owner_hash, score, guard, limit, std::move(done)); });
}

RedisStore::WriteResult RedisStore::write_country(std::string_view key, std::string_view owner_hash,
                                                  int64_t country, const Guard& guard,
                                                  WriteLimit limit) {
  return wait_for([&](WriteDone done) {
    write_country(key, owner_hash, country, guard, limit, std::move(done));
  });
}

std::optional<std::vector<RedisStore::Entry>> RedisStore::top(int count) {
  if (!migrate()) return std::nullopt;
  std::string n = std::to_string(count);
  ReplyPtr reply = run(top_script_, {kBoardKey, kCountryKey}, {n}, false).first;
  if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements % 3 != 0) return std::nullopt;
  std::vector<Entry> entries;
  entries.reserve(reply->elements / 3);
  for (size_t i = 0; i < reply->elements; i += 3) {
    const redisReply* key = reply->element[i];
    auto score = to_integer(reply->element[i + 1]);
    if (key->type != REDIS_REPLY_STRING || !score) return std::nullopt;
    Entry entry{std::string(key->str, key->len), *score, std::nullopt};
    if (reply->element[i + 2]->type != REDIS_REPLY_NIL)
      entry.country = to_integer(reply->element[i + 2]);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool RedisStore::ping() {
  ReplyPtr reply = command({"PING"});
  return reply && reply->type == REDIS_REPLY_STATUS;
}

bool RedisStore::import(const std::vector<Seed>& seeds) {
  if (!migrate()) return false;
  // Through the writer, a bounded number at a time: the seeds go out in full batches.
  constexpr size_t kChunk = 4 * kMaxBatch;
  std::atomic<bool> all_stored = true;
  for (size_t start = 0; start < seeds.size() && all_stored; start += kChunk) {
    size_t end = std::min(seeds.size(), start + kChunk);
    std::latch answered(static_cast<std::ptrdiff_t>(2 * (end - start)));
    // The import confirms nothing per write: Unconfirmed here only means "stored".
    auto done = [&](WriteResult result) {
      if (result.status != Status::Stored && result.status != Status::Unconfirmed)
        all_stored = false;
      answered.count_down();
    };
    for (size_t i = start; i < end; ++i) {
      write_score(seeds[i].key, seeds[i].owner_hash, seeds[i].score, {}, {}, done);
      write_country(seeds[i].key, seeds[i].owner_hash, seeds[i].country, {}, {}, done);
    }
    answered.wait();
  }
  return all_stored;
}

void RedisStore::report(bool up, std::string_view detail) {
  // Only changes are logged, so an outage writes two lines, not one per request; the second
  // says how many requests it refused.
  if (!up) {
    if (up_.exchange(false)) {
      refused_while_down_ = 1;
      std::fprintf(stderr, "ricochet-paint-scores: redis unavailable: %.*s\n",
                   static_cast<int>(detail.size()), detail.data());
    } else {
      ++refused_while_down_;
    }
    return;
  }
  if (up_.exchange(true)) return;
  std::fprintf(stderr,
               "ricochet-paint-scores: redis reachable again (%llu requests refused while it "
               "was not)\n",
               static_cast<unsigned long long>(refused_while_down_.load()));
}

}  // namespace scores
