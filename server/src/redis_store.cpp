#include "redis_store.h"

#include <hiredis/hiredis.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace scores {
namespace {

constexpr std::string_view kRankKey = "{rp:lb}:rank";
constexpr std::string_view kPlayerKey = "{rp:lb}:player";
constexpr std::string_view kCountryKey = "{rp:lb}:country";
constexpr std::string_view kSeqKey = "{rp:lb}:seq";
constexpr std::string_view kPaceKey = "{rp:lb}:pace";

// The claim counter of one client address.
std::string claims_key(std::string_view address) {
  return "{rp:lb}:claims:" + std::string(address);
}

// The refusals that keep a free secret from buying a place at the top, shared by both write
// scripts, so that every instance refuses alike: a new key's claim counts against the
// client's address for a window, and a score may grow no faster than play can earn. The pace
// record of a player is "<ms of its last write> <coins it may still add at once>"; the latter
// starts at the first-score bound when the key is claimed, and grows by level coins every
// shortest level. KEYS[claims] the address's claim counter, KEYS[pace] the pace hash. ARGV
// from index `a`: now in ms, claim limit (0 = none), claim window in ms, first-score bound,
// level coins (0 = no bound), shortest level in ms. Returns a refusal reply, or nil.
constexpr const char* kGuardLua = R"lua(
local function guard(record, key, growth, claims_key, pace_key, a)
  local now, limit = tonumber(ARGV[a]), tonumber(ARGV[a + 1])
  local coins, shortest = tonumber(ARGV[a + 4]), tonumber(ARGV[a + 5])
  if not record and limit > 0 and tonumber(redis.call('GET', claims_key) or '0') >= limit then
    return {422, 1}
  end
  local pace = nil
  if coins > 0 then
    local last, credit = now, tonumber(ARGV[a + 3])
    local kept = record and redis.call('HGET', pace_key, key)
    if kept then
      local space = string.find(kept, ' ')
      last, credit = tonumber(string.sub(kept, 1, space - 1)), tonumber(string.sub(kept, space + 1))
    end
    local allowance = credit + math.max(0, now - last) * coins / shortest
    if growth > allowance then return {422, 2} end
    pace = string.format('%.0f %.3f', now, allowance - growth)
  end
  if not record and limit > 0 and redis.call('INCR', claims_key) == 1 then
    redis.call('PEXPIRE', claims_key, ARGV[a + 2])
  end
  if pace then redis.call('HSET', pace_key, key, pace) end
  return nil
end
)lua";

// KEYS: player, rank, seq, claims, pace. ARGV: player key, owner hash (32 bytes), score in
// decimal, then the guard's six. A player record is the owner hash, then, once the player has
// a score, the tie code and the score. Replies {status, value}: 200 stored, 403 owned by
// another secret, 409 lower than stored, 422 refused by the guard (1 claims, 2 growth).
constexpr const char* kWriteScoreBody = R"lua(
if #ARGV[2] ~= 32 then return redis.error_reply('owner hash must be 32 bytes') end
local record = redis.call('HGET', KEYS[1], ARGV[1])
if record and string.sub(record, 1, 32) ~= ARGV[2] then return {403, 0} end
local score = tonumber(ARGV[3])
local stored = 0
if record and #record > 48 then
  stored = tonumber(string.sub(record, 49))
  if score < stored then return {409, stored} end
  if score == stored then return {200, stored} end
end
local refusal = guard(record, ARGV[1], score - stored, KEYS[4], KEYS[5], 4)
if refusal then return refusal end
if record and #record > 48 then
  redis.call('ZREM', KEYS[2], string.sub(record, 33, 48) .. ARGV[1])
end
local tie = string.format('%016.0f', 9007199254740991 - redis.call('INCR', KEYS[3]))
redis.call('HSET', KEYS[1], ARGV[1], ARGV[2] .. tie .. ARGV[3])
redis.call('ZADD', KEYS[2], score, tie .. ARGV[1])
return {200, score}
)lua";

// KEYS: player, country, claims, pace. ARGV: player key, owner hash (32 bytes), country, then
// the guard's six (a country write that claims a key counts as a claim).
constexpr const char* kWriteCountryBody = R"lua(
if #ARGV[2] ~= 32 then return redis.error_reply('owner hash must be 32 bytes') end
local record = redis.call('HGET', KEYS[1], ARGV[1])
if record and string.sub(record, 1, 32) ~= ARGV[2] then return {403, 0} end
if not record then
  local refusal = guard(record, ARGV[1], 0, KEYS[3], KEYS[4], 4)
  if refusal then return refusal end
  redis.call('HSET', KEYS[1], ARGV[1], ARGV[2])
end
redis.call('HSET', KEYS[2], ARGV[1], ARGV[3])
return {200, tonumber(ARGV[3])}
)lua";

const std::string kWriteScoreLua = std::string(kGuardLua) + kWriteScoreBody;
const std::string kWriteCountryLua = std::string(kGuardLua) + kWriteCountryBody;

// KEYS: rank, country. ARGV: count. Replies key, score, country (nil when none) per entry,
// ascending. Marked read-only so it may also run on a replica.
constexpr const char* kTopLua = R"lua(#!lua flags=no-writes
local members = redis.call('ZRANGE', KEYS[1], -tonumber(ARGV[1]), -1, 'WITHSCORES')
local out = {}
for i = 1, #members, 2 do
  local key = string.sub(members[i], 17)
  out[#out + 1] = key
  out[#out + 1] = members[i + 1]
  out[#out + 1] = redis.call('HGET', KEYS[2], key)
end
return out
)lua";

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
      write_score_script_{kWriteScoreLua, sha1_hex(kWriteScoreLua)},
      write_country_script_{kWriteCountryLua, sha1_hex(kWriteCountryLua)},
      top_script_{kTopLua, sha1_hex(kTopLua)} {}

RedisStore::~RedisStore() = default;

RedisStore::ContextPtr RedisStore::connect() {
  timeval timeout = to_timeval(options_.connect_timeout);
  ContextPtr context(options_.socket.empty()
                         ? redisConnectWithTimeout(options_.host.c_str(), options_.port, timeout)
                         : redisConnectUnixWithTimeout(options_.socket.c_str(), timeout));
  if (!context || context->err) {
    report(false, context ? context->errstr : "cannot allocate a connection");
    return nullptr;
  }
  if (redisSetTimeout(context.get(), to_timeval(options_.command_timeout)) != REDIS_OK) {
    report(false, context->errstr);
    return nullptr;
  }
  if (!options_.password.empty()) {
    ReplyPtr reply(static_cast<redisReply*>(redisCommand(
        context.get(), "AUTH %b", options_.password.data(), options_.password.size())));
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
      report(false, reply ? "AUTH refused" : context->errstr);
      return nullptr;
    }
  }
  return context;
}

RedisStore::ReplyPtr RedisStore::command(const std::vector<std::string_view>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (auto arg : args) {
    argv.push_back(arg.data());
    lengths.push_back(arg.size());
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    ContextPtr context;
    {
      std::lock_guard lock(pool_mutex_);
      if (!idle_.empty()) {
        context = std::move(idle_.back());
        idle_.pop_back();
      }
    }
    bool pooled = context != nullptr;
    if (!context) context = connect();
    if (!context) return nullptr;
    ReplyPtr reply(static_cast<redisReply*>(redisCommandArgv(
        context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (reply && !context->err) {
      // Redis answers, but may not serve yet (loading its data after a restart, busy with a
      // script, a replica cut off from its primary): that is an outage too, not an error of
      // this request, and the connection itself is sound.
      bool serving = !is_transient_error(reply.get());
      if (serving)
        report(true, {});
      else
        report(false, std::string_view(reply->str, reply->len));
      {
        std::lock_guard lock(pool_mutex_);
        if (idle_.size() < options_.max_idle_connections) idle_.push_back(std::move(context));
      }
      return serving ? std::move(reply) : nullptr;
    }
    // A broken connection is dropped. A pooled one may simply predate a Redis restart, so
    // that case gets one fresh try (the scripts are safe to repeat), and its idle siblings,
    // as old as it, go too.
    if (!pooled) {
      report(false, context->errstr);
      return nullptr;
    }
    std::lock_guard lock(pool_mutex_);
    idle_.clear();
  }
  report(false, "connection lost");
  return nullptr;
}

RedisStore::ReplyPtr RedisStore::run(const Script& script,
                                     const std::vector<std::string_view>& keys,
                                     const std::vector<std::string_view>& args) {
  std::string key_count;
  std::vector<std::string_view> argv = evalsha_args(script.sha1, key_count, keys, args);
  ReplyPtr reply = command(argv);
  if (reply && reply->type == REDIS_REPLY_ERROR &&
      std::string_view(reply->str, reply->len).starts_with("NOSCRIPT")) {
    argv[0] = "EVAL";
    argv[1] = script.source;
    reply = command(argv);
  }
  if (reply && reply->type == REDIS_REPLY_ERROR) {
    std::fprintf(stderr, "ricochet-paint-scores: redis error: %.*s\n", static_cast<int>(reply->len),
                 reply->str);
    return nullptr;
  }
  return reply;
}

RedisStore::WriteResult RedisStore::write_result(const ReplyPtr& reply) {
  if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2)
    return {Status::Unavailable};
  auto code = to_integer(reply->element[0]);
  auto value = to_integer(reply->element[1]);
  if (!code || !value) return {Status::Unavailable};
  switch (*code) {
    case 200:
      return {Status::Stored, *value};
    case 403:
      return {Status::Forbidden, 0};
    case 409:
      return {Status::Lower, *value};
    case 422:
      return {Status::Refused, *value};
    default:
      return {Status::Unavailable};
  }
}

std::vector<std::string> RedisStore::guard_args(const Guard& guard) {
  return {std::to_string(guard.now_ms),
          std::to_string(guard.claims_per_window),
          std::to_string(guard.claim_window_ms),
          std::to_string(guard.first_score),
          std::to_string(guard.level_coins),
          std::to_string(std::max<int64_t>(1, guard.shortest_level_ms))};
}

RedisStore::WriteResult RedisStore::write_score(std::string_view key, std::string_view owner_hash,
                                                int64_t score, const Guard& guard) {
  std::string value = std::to_string(score);
  std::string claims = claims_key(guard.address);
  std::vector<std::string> extra = guard_args(guard);
  return write_result(
      run(write_score_script_, {kPlayerKey, kRankKey, kSeqKey, claims, kPaceKey},
          {key, owner_hash, value, extra[0], extra[1], extra[2], extra[3], extra[4], extra[5]}));
}

RedisStore::WriteResult RedisStore::write_country(std::string_view key, std::string_view owner_hash,
                                                  int64_t country, const Guard& guard) {
  std::string value = std::to_string(country);
  std::string claims = claims_key(guard.address);
  std::vector<std::string> extra = guard_args(guard);
  return write_result(
      run(write_country_script_, {kPlayerKey, kCountryKey, claims, kPaceKey},
          {key, owner_hash, value, extra[0], extra[1], extra[2], extra[3], extra[4], extra[5]}));
}

std::optional<std::vector<RedisStore::Entry>> RedisStore::top(int count) {
  std::string n = std::to_string(count);
  ReplyPtr reply = run(top_script_, {kRankKey, kCountryKey}, {n});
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
  for (const Script* script : {&write_score_script_, &write_country_script_}) {
    ReplyPtr loaded = command({"SCRIPT", "LOAD", script->source});
    if (!loaded || loaded->type != REDIS_REPLY_STRING) return false;
  }
  ContextPtr context = connect();
  if (!context) return false;
  constexpr size_t kBatch = 1000;
  const std::vector<std::string> off = guard_args({});
  const std::string no_claims = claims_key("");
  for (size_t start = 0; start < seeds.size(); start += kBatch) {
    size_t end = std::min(seeds.size(), start + kBatch);
    for (size_t i = start; i < end; ++i) {
      const Seed& seed = seeds[i];
      std::string score = std::to_string(seed.score);
      std::string country = std::to_string(seed.country);
      std::string count;
      append(context.get(), evalsha_args(write_score_script_.sha1, count,
                                         {kPlayerKey, kRankKey, kSeqKey, no_claims, kPaceKey},
                                         {seed.key, seed.owner_hash, score, off[0], off[1], off[2],
                                          off[3], off[4], off[5]}));
      append(context.get(), evalsha_args(write_country_script_.sha1, count,
                                         {kPlayerKey, kCountryKey, no_claims, kPaceKey},
                                         {seed.key, seed.owner_hash, country, off[0], off[1],
                                          off[2], off[3], off[4], off[5]}));
    }
    for (size_t i = start; i < end; ++i) {
      for (int reply_index = 0; reply_index < 2; ++reply_index) {
        void* raw = nullptr;
        if (redisGetReply(context.get(), &raw) != REDIS_OK) return false;
        ReplyPtr reply(static_cast<redisReply*>(raw));
        if (write_result(reply).status != Status::Stored) return false;
      }
    }
  }
  return true;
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
