/*
 * Turns HTTP requests into reads and writes of the score table, and the store's answers into
 * statuses and JSON bodies. A value write goes through check_value, store_value and answer_value
 * in that order; handle() blocks its thread on the result, while handle_quick() leaves the last
 * step to the store's callback. Top reads come from the cache when it holds them, misses share one
 * Redis read through flight_, and a background thread renews the copy. The cache's generation is
 * noted before a Redis read starts, which lets the code tell whether that read is recent enough
 * for a given reader.
 */
#include "score_service.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>

#include "key_codec.h"
#include "secret_hash.h"

namespace scores {
namespace {

// dump() throws on invalid UTF-8 with its default settings, so a message must not carry raw
// request bytes.
std::string error_json(std::string_view message) {
  return nlohmann::json{{"error", message}}.dump();
}

// A refusal reason finer than its status, for the metrics written when the request is answered
// (per worker thread: each serves one request at a time).
thread_local std::string_view refusal_reason{};

// Touches only status and body, so headers a caller has added, such as Retry-After, stay on the
// refusal.
void refuse(HttpResponse& res, int status, std::string_view message) {
  res.status = status;
  res.body = error_json(message);
}

std::string reason_for(int status) {
  switch (status) {
    case 400:
      return "malformed request";
    case 404:
      return "no such resource";
    case 413:
      return "body is larger than " + std::to_string(validation::kMaxBodyBytes) + " bytes";
    case 414:
      return "request target is too long";
    case 429:
      return "too many connections from this address";
    case 431:
      return "request header is too large";
    case 503:
      return "the service is busy";
    default:
      return "request refused";
  }
}

// The percent-decoded value of `name` in the target's query, if present and well formed.
std::optional<std::string> query_value(std::string_view target, std::string_view name) {
  size_t start = target.find('?');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(start + 1);
  // Pairs are taken off the front: "orderBy=S&limitToLast=10" gives "orderBy=S" and leaves
  // "limitToLast=10". After the last pair the query is set empty, which ends the loop.
  while (!query.empty()) {
    size_t end = query.find('&');
    std::string_view pair = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    size_t equals = pair.find('=');
    if (pair.substr(0, equals) != name) continue;
    // The first match wins and later duplicates are ignored. A name without '=' counts as present
    // with an empty value. Names are compared as sent, without decoding.
    return KeyCodec::decode(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
  }
  return std::nullopt;
}

std::string_view path_of(std::string_view target) {
  return target.substr(0, target.find('?'));
}

// The raw request target "/scores/<segment>/<field>", split before any decoding so that an
// encoded '/' inside a key stays part of the key.
bool split_value_target(std::string_view target, std::string_view& segment,
                        std::string_view& field) {
  constexpr std::string_view kPrefix = "/scores/";
  if (size_t query = target.find('?'); query != std::string_view::npos)
    target = target.substr(0, query);
  if (!target.starts_with(kPrefix)) return false;
  target.remove_prefix(kPrefix.size());
  size_t slash = target.find('/');
  // Exactly one slash may follow the prefix: "/scores/a%2Fb/S" gives "a%2Fb" and "S", while
  // "/scores/a/b/S" fails. An empty segment passes here and is left to the key check. Both results
  // are views into the caller's target.
  if (slash == std::string_view::npos || target.find('/', slash + 1) != std::string_view::npos)
    return false;
  segment = target.substr(0, slash);
  field = target.substr(slash + 1);
  return true;
}

}  // namespace

ScoreService::ScoreService(RedisStore& store, Settings settings)
    : store_(store), settings_(settings), top_cache_(settings.top_cache, validation::kMaxTopCount) {
  // With the cache switched off no thread is started, which is why the destructor tests
  // joinable().
  if (top_cache_.enabled()) refresher_ = std::thread([this] { refresh_loop(); });
}

ScoreService::~ScoreService() {
  {
    // The flag is set under the mutex so that the refresher cannot check it, miss the change and
    // then sleep through the notification.
    std::lock_guard lock(refresh_mutex_);
    stopping_ = true;
  }
  refresh_wanted_.notify_all();
  if (refresher_.joinable()) refresher_.join();
}

void ScoreService::refresh_ahead() {
  // Only a reader whose claim succeeds wakes the refresher; the others return at once and keep
  // using the cached copy.
  if (!top_cache_.claim_refresh()) return;
  {
    std::lock_guard lock(refresh_mutex_);
    refresh_due_ = true;
  }
  refresh_wanted_.notify_one();
}

void ScoreService::refresh_loop() {
  // Reads the top again while the cached copy is still served, so that readers keep being
  // answered from memory instead of waiting for Redis when it expires.
  std::unique_lock lock(refresh_mutex_);
  for (;;) {
    refresh_wanted_.wait(lock, [&] { return refresh_due_ || stopping_; });
    if (stopping_) return;
    // Cleared before the read, so a request that arrives during the read is kept and causes
    // another pass.
    refresh_due_ = false;
    // Request threads take this mutex in refresh_ahead(), so holding it across the Redis call
    // would make cached reads wait for Redis.
    lock.unlock();
    // Must be taken before the read: put() is told which generation the data belongs to, and a
    // value taken afterwards would pass off the data as newer than it is.
    uint64_t generation = top_cache_.generation();
    auto fresh = store_.top(static_cast<int>(top_cache_.depth()));
    if (fresh)
      top_cache_.put(std::move(*fresh), generation);
    else
      top_cache_.refresh_failed();
    lock.lock();
  }
}

std::string ScoreService::error_body(int status) {
  return error_json(reason_for(status));
}

void ScoreService::handle(const HttpRequest& req, HttpResponse& res) {
  auto start = std::chrono::steady_clock::now();
  // Worker threads are reused, so without this reset an "unconfirmed" left by an earlier request
  // would be counted as the reason for a later refusal.
  refusal_reason = {};
  std::string_view path = path_of(req.target);
  if (req.method == "GET" && path == "/health")
    health(res);
  else if (req.method == "GET" && path == "/scores")
    get_top(req, res);
  else if (req.method == "PUT" && path.starts_with("/scores/"))
    put_value(req, res);
  else if (req.method == "GET" && path == "/metrics")
    get_metrics(res);
  else
    refuse(res, 404, reason_for(404));
  count(path, res, refusal_reason, start);
}

void ScoreService::count(std::string_view path, const HttpResponse& res, std::string_view reason,
                         std::chrono::steady_clock::time_point start) {
  metrics_.request(Metrics::route_of(path), res.status,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  // Two causes can share a status: an unconfirmed write and an unreachable Redis both answer 503,
  // and only the first passes a reason of its own. An empty reason falls back to the one derived
  // from the status.
  if (res.status >= 400) metrics_.refusal(reason.empty() ? Metrics::reason_of(res.status) : reason);
}

void ScoreService::get_metrics(HttpResponse& res) {
  // The request being served is counted only after this returns, so it first shows in the next
  // reading.
  res.body = metrics_.render(store_.metrics_text());
  res.content_type = "text/plain; version=0.0.4";
}

void ScoreService::health(HttpResponse& res) {
  // Asks Redis on each call, so an instance that is running but cut off from its table reports
  // 503.
  if (!store_.ping()) return refuse(res, 503, "the score table is unavailable");
  res.body = R"({"ok":true})";
}

// The order of the checks decides which refusal a request with several faults gets: a missing
// secret together with a bad key answers 401, not 400. Nothing here reaches Redis, so a refused
// request uses up none of the secret's write allowance.
std::optional<ScoreService::ValueWrite> ScoreService::check_value(const HttpRequest& req,
                                                                  HttpResponse& res) const {
  std::string_view segment, field;
  if (!split_value_target(req.target, segment, field) || (field != "S" && field != "C")) {
    refuse(res, 404, "no such resource");
    return std::nullopt;
  }
  if (req.body.size() > validation::kMaxBodyBytes) {
    refuse(res, 413, reason_for(413));
    return std::nullopt;
  }
  auto authorization = req.header("Authorization");
  if (!authorization) {
    res.headers.emplace_back("WWW-Authenticate", "Bearer");
    refuse(res, 401, "missing Authorization: Bearer <secret>");
    return std::nullopt;
  }
  auto secret = validation::bearer_secret(*authorization);
  if (!secret) {
    res.headers.emplace_back("WWW-Authenticate", "Bearer");
    refuse(res, 401, secret.error);
    return std::nullopt;
  }
  auto key = validation::player_key(segment);
  if (!key) {
    refuse(res, 400, key.error);
    return std::nullopt;
  }
  bool is_score = field == "S";
  auto value =
      is_score ? validation::score(req.body) : validation::country(req.body, settings_.countries);
  if (!value) {
    refuse(res, 400, value.error);
    return std::nullopt;
  }
  // The result owns its strings instead of pointing into the request, because handle_quick() needs
  // it after the request may be gone. Only the hash of the secret is carried on.
  return ValueWrite{std::move(*key.value), SecretHash::of(*secret.value), is_score, *value.value,
                    guard_for(req)};
}

void ScoreService::store_value(const ValueWrite& write, RedisStore::WriteDone done) {
  // The rate limit is taken in Redis, in the write's own script, so every instance shares it;
  // so are the guards.
  RedisStore::WriteLimit limit{settings_.write_burst, settings_.writes_per_second};
  if (write.is_score)
    store_.write_score(write.key, write.owner, write.value, write.guard, limit, std::move(done));
  else
    store_.write_country(write.key, write.owner, write.value, write.guard, limit, std::move(done));
}

std::string_view ScoreService::answer_value(const ValueWrite& write, RedisStore::WriteResult result,
                                            HttpResponse& res) {
  // Exactly one of the two is set, so the cache is told only about the field that was written.
  auto score = write.is_score ? std::optional<int64_t>(result.value) : std::nullopt;
  auto country = write.is_score ? std::nullopt : std::optional<int64_t>(result.value);
  switch (result.status) {
    case RedisStore::Status::Stored:
      // The cache learns of the write before the answer is sent, so a client that reads the top
      // after its answer is not served a copy that ignores its own write.
      top_cache_.written(write.key, score, country);
      res.body = std::to_string(result.value);
      return {};
    case RedisStore::Status::Forbidden:
      refuse(res, 403, "this player key belongs to another secret");
      return {};
    case RedisStore::Status::RateLimited:
      res.headers.emplace_back("Retry-After", "1");
      refuse(res, 429, "too many writes for this secret");
      return {};
    case RedisStore::Status::Lower:
      // Built by hand rather than with refuse(), because the body also carries the higher score
      // that was kept.
      res.status = 409;
      res.body = nlohmann::json{{"error", "a score never falls below the stored one"},
                                {"stored", result.value}}
                     .dump();
      return {};
    case RedisStore::Status::Refused:
      refuse(res, 422,
             result.value == RedisStore::kClaimsRefused
                 ? "too many new player keys from this address; try again later"
                 : "the score grew faster than play can earn");
      return {};
    case RedisStore::Status::Unavailable:
      res.headers.emplace_back("Retry-After", "1");
      refuse(res, 503, "the score table is unavailable");
      return {};
    case RedisStore::Status::Unconfirmed:
      // Taken by the primary but not yet by a replica: not acknowledged, since a failover now
      // could lose it. Repeating the write is harmless.
      top_cache_.written(write.key, score, country, false);
      res.headers.emplace_back("Retry-After", "1");
      refuse(res, 503, "the write was not confirmed by a replica in time");
      // The view points at a literal, so it can be kept in refusal_reason after this call returns.
      return "unconfirmed";
  }
  return {};
}

void ScoreService::put_value(const HttpRequest& req, HttpResponse& res) {
  auto write = check_value(req, res);
  if (!write) return;
  // The callback refers to this local promise, so the function must not return before result.get()
  // has its value. The worker stays blocked until the store calls back.
  std::promise<RedisStore::WriteResult> stored;
  auto result = stored.get_future();
  store_value(*write, [&stored](RedisStore::WriteResult r) { stored.set_value(r); });
  refusal_reason = answer_value(*write, result.get(), res);
}

std::string ScoreService::client_address(const HttpRequest& req) const {
  const auto& proxies = settings_.trusted_proxies;
  // A peer that is not a listed proxy could write anything in the header, so its own address is
  // used and the header is not read.
  if (std::find(proxies.begin(), proxies.end(), req.peer) == proxies.end()) return req.peer;
  auto forwarded = req.header("X-Forwarded-For");
  if (!forwarded) return req.peer;
  // The proxy appends the address it saw; anything before it the client may have made up.
  std::string_view list = *forwarded;
  size_t comma = list.rfind(',');
  std::string_view last = comma == std::string_view::npos ? list : list.substr(comma + 1);
  while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
  while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
  // A check of length and characters, not a full parse. The text becomes part of a Redis key for
  // counting claims, so arbitrary header content must not get through. On failure the claims count
  // against the proxy's address.
  bool plausible =
      !last.empty() && last.size() <= 45 && std::all_of(last.begin(), last.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == '.' || c == ':';
      });
  return plausible ? std::string(last) : req.peer;
}

RedisStore::Guard ScoreService::guard_for(const HttpRequest& req) const {
  RedisStore::Guard guard;
  guard.address = client_address(req);
  // Wall-clock time is needed because these times are kept in Redis and compared by other
  // instances and after restarts; a steady clock has no common starting point.
  guard.now_ms = settings_.now_ms ? settings_.now_ms()
                                  : std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
  guard.claims_per_window = settings_.claims_per_hour;
  // One hour in milliseconds, matching claims_per_hour; the two must change together.
  guard.claim_window_ms = 3'600'000;
  guard.first_score = settings_.first_score;
  // With the defaults, 15 s of play is worth 15000 / 3750 = 4 levels, or 4 * 560 = 2240 coins.
  guard.level_coins = settings_.level_coins;
  guard.shortest_level_ms = settings_.shortest_level.count();
  return guard;
}

std::optional<TopCache::Entries> ScoreService::shared_top_read() {
  // Every reader that misses the cache at the same moment would run the same read: the first
  // runs it, the others wait for its answer. A reader may take a read only if it began after
  // every write this instance had stored when the reader asked (same generation), so a player
  // still sees their own write; otherwise it waits for the next read.
  for (int round = 0; round < 3; ++round) {
    std::shared_ptr<TopFlight> flight;
    uint64_t generation = 0;
    bool leader = false;
    {
      std::lock_guard lock(flight_mutex_);
      // Read under the same lock that picks or creates the flight, and read again in each round,
      // so a write stored between rounds raises what the reader demands.
      generation = top_cache_.generation();
      // A read that ended since this reader missed the cache has filled it.
      if (!flight_)
        if (auto kept = top_cache_.get(top_cache_.depth())) return kept;
      if (!flight_) {
        flight_ = std::make_shared<TopFlight>();
        flight_->generation = generation;
        leader = true;
      }
      flight = flight_;
    }
    if (leader) {
      auto fresh = store_.top(static_cast<int>(top_cache_.depth()));
      // Filled before the flight is removed, so a reader that finds no flight can find the result
      // in the cache instead of starting another read.
      if (fresh) top_cache_.put(*fresh, generation);
      {
        std::lock_guard lock(flight_mutex_);
        // Removed before the waiters are woken: one that cannot use this result goes round again
        // and must not join the same finished flight.
        flight_.reset();
      }
      std::lock_guard lock(flight->mutex);
      // A failed read is shared as well, so the waiters do not each repeat it against an
      // unreachable Redis.
      flight->result = fresh;
      flight->done = true;
      flight->ready.notify_all();
      return fresh;
    }
    std::unique_lock lock(flight->mutex);
    // A read takes at most Redis's command time-out; past it something is wrong, and the
    // reader asks Redis itself.
    if (!flight->ready.wait_for(lock, std::chrono::seconds(2), [&] { return flight->done; })) break;
    // If the read began at generation 7 and this reader asked at 8, the result may lack a write
    // the reader must see, so it tries again.
    if (flight->generation == generation) return flight->result;
  }
  // Reached after a time-out or three unsuitable reads. This read is the caller's own and is not
  // put in the cache.
  return store_.top(static_cast<int>(top_cache_.depth()));
}

void ScoreService::get_top(const HttpRequest& req, HttpResponse& res) {
  // A missing parameter is an empty optional, which also differs from "S", so absent and wrong
  // values get the same refusal.
  if (query_value(req.target, "orderBy") != "S") return refuse(res, 400, "orderBy must be S");
  auto count = validation::top_count(query_value(req.target, "limitToLast").value_or(""));
  if (!count) return refuse(res, 400, count.error);
  auto cached = top_cache_.rendered(*count.value, &ScoreService::top_body);
  metrics_.cache(cached.has_value());
  if (cached) {
    refresh_ahead();
    res.body = std::move(*cached);
    return;
  }
  auto fresh = top_cache_.enabled() ? shared_top_read() : store_.top(*count.value);
  if (!fresh) return refuse(res, 503, "the score table is unavailable");
  // Entries ascend by score, so the best are at the end: 25 entries with a count of 10 skip 15.
  // The size test keeps the unsigned subtraction from wrapping when fewer exist.
  size_t skip =
      fresh->size() > static_cast<size_t>(*count.value) ? fresh->size() - *count.value : 0;
  res.body =
      top_body(TopCache::Entries(fresh->begin() + static_cast<std::ptrdiff_t>(skip), fresh->end()));
}

std::string ScoreService::top_body(const TopCache::Entries& entries) {
  // The ordered type keeps insertion order, and so the ranking; the plain json type would sort by
  // player key. Starting from an object makes an empty table "{}" rather than "null".
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& entry : entries) {
    nlohmann::ordered_json row{{"S", entry.score}};
    if (entry.country) row["C"] = *entry.country;
    body[entry.key] = std::move(row);
  }
  // Invalid UTF-8 in a key is replaced instead of throwing, so one odd key cannot fail the whole
  // answer.
  return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// True means the reply has been sent or is left to the store's callback; false means it was not
// used and handle() must answer.
bool ScoreService::handle_quick(const HttpRequest& req, const HttpServer::Responder& reply) {
  auto start = std::chrono::steady_clock::now();
  std::string_view path = path_of(req.target);
  if (req.method == "PUT" && path.starts_with("/scores/")) {
    // Checked here, stored by the store's writer thread with whatever else is queued, and
    // answered from there: no worker waits for Redis on its behalf.
    HttpResponse refused;
    auto write = check_value(req, refused);
    if (!write) {
      count(path, refused, {}, start);
      reply(std::move(refused));
      return true;
    }
    // Shared between this call and the callback, which may run after this function has returned.
    auto taken = std::make_shared<ValueWrite>(std::move(*write));
    // The callback uses this service, so the service must outlive the writes it has handed to the
    // store.
    store_value(*taken, [this, taken, reply, start](RedisStore::WriteResult result) {
      HttpResponse res;
      std::string_view reason = answer_value(*taken, result, res);
      // A literal stands in for `path`, which is a view into a request that may no longer exist.
      count("/scores/", res, reason, start);
      reply(std::move(res));
    });
    return true;
  }
  // Bad parameters also return false, so handle() words the refusal and counts it once.
  if (req.method != "GET" || path != "/scores" || query_value(req.target, "orderBy") != "S")
    return false;
  auto wanted = validation::top_count(query_value(req.target, "limitToLast").value_or(""));
  if (!wanted) return false;
  auto cached = top_cache_.rendered(*wanted.value, &ScoreService::top_body);
  if (!cached) return false;  // counted as a miss by the handler that serves it
  refresh_ahead();
  HttpResponse res;
  res.body = std::move(*cached);
  metrics_.cache(true);
  metrics_.request(Metrics::kTop, res.status,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  reply(std::move(res));
  return true;
}

}  // namespace scores
