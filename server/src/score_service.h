#pragma once

#include <chrono>
#include <string_view>

#include "metrics.h"
#include "rate_limiter.h"
#include "redis_store.h"
#include "top_cache.h"
#include "validation.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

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
  };

  ScoreService(RedisStore& store, Settings settings);

  // Registers the routes, the error bodies and the connection settings on `server`.
  void attach(httplib::Server& server);

 private:
  void health(httplib::Response& res);
  void put_value(const httplib::Request& req, httplib::Response& res);
  void get_top(const httplib::Request& req, httplib::Response& res);
  void get_metrics(httplib::Response& res);

  RedisStore& store_;
  Settings settings_;
  RateLimiter limiter_;
  TopCache top_cache_;
  Metrics metrics_;
};

}  // namespace scores
