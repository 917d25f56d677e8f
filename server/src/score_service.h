#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"
#include "rate_limiter.h"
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
  // A top read of the cache's depth shared by every reader that missed the cache together.
  std::optional<TopCache::Entries> shared_top_read();

  struct TopFlight {
    uint64_t generation = 0;  // of the cache when the read began
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::optional<TopCache::Entries> result;
  };

  RedisStore& store_;
  Settings settings_;
  RateLimiter limiter_;
  TopCache top_cache_;
  std::mutex flight_mutex_;
  std::shared_ptr<TopFlight> flight_;  // the top read under way, if any
};

}  // namespace scores
