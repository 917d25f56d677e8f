#include "score_service.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "secret_hash.h"

namespace scores {
namespace {

constexpr const char* kJson = "application/json";

// Per worker thread: when the request being served was routed, and a refusal reason finer
// than its status, for the metrics written when it is answered.
thread_local std::chrono::steady_clock::time_point request_start{};
thread_local std::string_view refusal_reason{};

void refuse(httplib::Response& res, int status, std::string_view message) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", message}}.dump(), kJson);
}

std::string reason_for(int status) {
  switch (status) {
    case 404:
      return "no such resource";
    case 413:
      return "body is larger than " + std::to_string(validation::kMaxBodyBytes) + " bytes";
    case 414:
      return "request target is too long";
    default:
      return "request refused";
  }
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
  if (slash == std::string_view::npos || target.find('/', slash + 1) != std::string_view::npos)
    return false;
  segment = target.substr(0, slash);
  field = target.substr(slash + 1);
  return true;
}

}  // namespace

ScoreService::ScoreService(RedisStore& store, Settings settings)
    : store_(store),
      settings_(settings),
      limiter_(settings.write_burst, settings.writes_per_second),
      top_cache_(settings.top_cache, validation::kMaxTopCount) {}

void ScoreService::attach(httplib::Server& server) {
  server.set_payload_max_length(validation::kMaxBodyBytes);
  server.set_tcp_nodelay(true);
  server.set_keep_alive_max_count(1000);
  // Each open connection holds a worker thread, so an idle one is let go after a second:
  // a player's client writes and reads in a burst after a level, then goes quiet for long.
  server.set_keep_alive_timeout(1);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    request_start = std::chrono::steady_clock::now();
    refusal_reason = {};
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    double seconds = 0;  // a request the library refused before routing has no start
    if (request_start != std::chrono::steady_clock::time_point{})
      seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - request_start).count();
    metrics_.request(Metrics::route_of(req.path), res.status, seconds);
    if (res.status >= 400)
      metrics_.refusal(refusal_reason.empty() ? Metrics::reason_of(res.status) : refusal_reason);
    request_start = {};
    refusal_reason = {};
  });
  server.Get("/health", [this](const httplib::Request&, httplib::Response& res) { health(res); });
  server.Get("/metrics",
             [this](const httplib::Request&, httplib::Response& res) { get_metrics(res); });
  server.Get("/scores",
             [this](const httplib::Request& req, httplib::Response& res) { get_top(req, res); });
  server.Put(R"(/scores/[\s\S]*)",
             [this](const httplib::Request& req, httplib::Response& res) { put_value(req, res); });
  // Statuses the library sets itself (unknown route, body over the limit) get a JSON body too.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        refuse(res, res.status, reason_for(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
}

void ScoreService::health(httplib::Response& res) {
  if (!store_.ping()) return refuse(res, 503, "the score table is unavailable");
  res.set_content(R"({"ok":true})", kJson);
}

void ScoreService::put_value(const httplib::Request& req, httplib::Response& res) {
  std::string_view segment, field;
  if (!split_value_target(req.target, segment, field) || (field != "S" && field != "C"))
    return refuse(res, 404, "no such resource");
  if (req.body.size() > validation::kMaxBodyBytes) return refuse(res, 413, reason_for(413));
  if (!req.has_header("Authorization")) {
    res.set_header("WWW-Authenticate", "Bearer");
    return refuse(res, 401, "missing Authorization: Bearer <secret>");
  }
  auto secret = validation::bearer_secret(req.get_header_value("Authorization"));
  if (!secret) {
    res.set_header("WWW-Authenticate", "Bearer");
    return refuse(res, 401, secret.error);
  }
  std::string owner = SecretHash::of(*secret.value);
  if (!limiter_.allow(owner)) {
    res.set_header("Retry-After", "1");
    return refuse(res, 429, "too many writes for this secret");
  }
  auto key = validation::player_key(segment);
  if (!key) return refuse(res, 400, key.error);
  bool is_score = field == "S";
  auto value =
      is_score ? validation::score(req.body) : validation::country(req.body, settings_.countries);
  if (!value) return refuse(res, 400, value.error);

  auto result = is_score ? store_.write_score(*key.value, owner, *value.value)
                         : store_.write_country(*key.value, owner, *value.value);
  switch (result.status) {
    case RedisStore::Status::Stored:
      top_cache_.written(*key.value,
                         is_score ? std::optional<int64_t>(result.value) : std::nullopt);
      res.set_content(std::to_string(result.value), kJson);
      return;
    case RedisStore::Status::Forbidden:
      return refuse(res, 403, "this player key belongs to another secret");
    case RedisStore::Status::Lower:
      res.status = 409;
      res.set_content(nlohmann::json{{"error", "a score never falls below the stored one"},
                                     {"stored", result.value}}
                          .dump(),
                      kJson);
      return;
    case RedisStore::Status::Unavailable:
      res.set_header("Retry-After", "1");
      return refuse(res, 503, "the score table is unavailable");
    case RedisStore::Status::Unconfirmed:
      // Taken by the primary but not yet by a replica: not acknowledged, since a failover now
      // could lose it. Repeating the write is harmless.
      top_cache_.written(*key.value,
                         is_score ? std::optional<int64_t>(result.value) : std::nullopt);
      res.set_header("Retry-After", "1");
      refusal_reason = "unconfirmed";
      return refuse(res, 503, "the write was not confirmed by a replica in time");
  }
}

void ScoreService::get_metrics(httplib::Response& res) {
  res.set_content(metrics_.render(store_.metrics_text()), "text/plain; version=0.0.4");
}

void ScoreService::get_top(const httplib::Request& req, httplib::Response& res) {
  if (req.get_param_value("orderBy") != "S") return refuse(res, 400, "orderBy must be S");
  auto count = validation::top_count(req.get_param_value("limitToLast"));
  if (!count) return refuse(res, 400, count.error);
  auto entries = top_cache_.get(*count.value);
  metrics_.cache(entries.has_value());
  if (!entries) {
    uint64_t generation = top_cache_.generation();
    auto fresh =
        store_.top(top_cache_.enabled() ? static_cast<int>(top_cache_.depth()) : *count.value);
    if (!fresh) return refuse(res, 503, "the score table is unavailable");
    top_cache_.put(*fresh, generation);
    entries = top_cache_.get(*count.value);
    if (!entries) {  // not kept (a write came between): answer from the read itself
      size_t skip =
          fresh->size() > static_cast<size_t>(*count.value) ? fresh->size() - *count.value : 0;
      entries.emplace(fresh->begin() + static_cast<std::ptrdiff_t>(skip), fresh->end());
    }
  }
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  for (const auto& entry : *entries) {
    nlohmann::ordered_json row{{"S", entry.score}};
    if (entry.country) row["C"] = *entry.country;
    body[entry.key] = std::move(row);
  }
  res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  kJson);
}

}  // namespace scores
