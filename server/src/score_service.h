#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"
#include "metrics.h"
#include "redis_store.h"
#include "top_cache.h"
#include "validation.h"

namespace scores {

// The HTTP face of the score table: validates each request, applies the ownership and rate
// rules and maps the store's answers to statuses. Holds no table state of its own, so any
// number of instances may serve the same Redis.
class ScoreService {
 public:
  struct Settings {
    int countries = validation::kDefaultCountries;
    double write_burst = 20;
    double writes_per_second = 5;               // per secret; 0 switches the limit off
    std::chrono::milliseconds top_cache{1000};  // how long a top read is reused; 0 = never
    // Peers whose X-Forwarded-For names the player's address (a proxy in front of us).
    std::vector<std::string> trusted_proxies{};
  };

  ScoreService(RedisStore& store, Settings settings);

  // Answers one request (the server's handler).
  void handle(const HttpRequest& req, HttpResponse& res);
  // The JSON body of a refusal with `status` (the server's own refusals use it too).
  static std::string error_body(int status);

 private:
  void health(HttpResponse& res);
  void put_value(const HttpRequest& req, HttpResponse& res);
  void get_top(const HttpRequest& req, HttpResponse& res);
  void get_metrics(HttpResponse& res);

  RedisStore& store_;
  Settings settings_;
  TopCache top_cache_;
  Metrics metrics_;
};

}  // namespace scores
