#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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
    // New player keys one client address may claim per hour (0 = any).
    int claims_per_hour = 20;
    // What play can earn, from the game's rules: a completed level pays its score (one point
    // a target; the richest level has 60) plus 100 for every shot not fired (at most 5), so
    // at most 560 coins; and no level is credited sooner than 3.75 s after the one before
    // (the burst 2 s after the flight, the panel's 0.5 s fade before the credit, its next
    // button 1.75 s after it opens). A score may grow by at most level_coins every
    // shortest_level from its last write; a new key may hold first_score (ten such levels)
    // at once. level_coins 0 switches the bound off.
    int64_t level_coins = 560;
    std::chrono::milliseconds shortest_level{3750};
    int64_t first_score = 5600;
    // The writers' clock in ms (tests replace it).
    std::function<int64_t()> now_ms{};
  };

  ScoreService(RedisStore& store, Settings settings);
  ~ScoreService();
  ScoreService(const ScoreService&) = delete;
  ScoreService& operator=(const ScoreService&) = delete;

  // Answers one request (the server's handler).
  void handle(const HttpRequest& req, HttpResponse& res);
  // The server's quick handler: answers a top read the cache holds at once, and takes a value
  // write to the store's pipeline, answered from the store's writer thread when Redis has
  // answered; false for the rest (they go to handle()). Never waits on anything.
  bool handle_quick(const HttpRequest& req, const HttpServer::Responder& reply);
  // The JSON body of a refusal with `status` (the server's own refusals use it too).
  static std::string error_body(int status);

 private:
  void health(HttpResponse& res);
  // A value write that passed every check made before the store.
  struct ValueWrite {
    std::string key;
    std::string owner;  // the hash of the secret
    bool is_score = false;
    int64_t value = 0;
    RedisStore::Guard guard;
  };
  // The checks of a value write before the store, in order; nullopt with `res` the refusal.
  std::optional<ValueWrite> check_value(const HttpRequest& req, HttpResponse& res) const;
  void store_value(const ValueWrite& write, RedisStore::WriteDone done);
  // The answer to a stored write; the refusal reason when finer than its status.
  std::string_view answer_value(const ValueWrite& write, RedisStore::WriteResult result,
                                HttpResponse& res);
  void put_value(const HttpRequest& req, HttpResponse& res);
  void count(std::string_view path, const HttpResponse& res, std::string_view reason,
             std::chrono::steady_clock::time_point start);
  void get_top(const HttpRequest& req, HttpResponse& res);
  void get_metrics(HttpResponse& res);
  // The JSON answer to a top read of `entries`.
  static std::string top_body(const TopCache::Entries& entries);
  // The player's address: the peer's, or, behind a trusted proxy, the last one it forwarded.
  std::string client_address(const HttpRequest& req) const;
  RedisStore::Guard guard_for(const HttpRequest& req) const;
  // A top read of the cache's depth shared by every reader that missed the cache together.
  std::optional<TopCache::Entries> shared_top_read();
  // After a read answered from the cache: wakes the refresher when the copy is due a new read.
  void refresh_ahead();
  void refresh_loop();

  struct TopFlight {
    uint64_t generation = 0;  // of the cache when the read began
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::optional<TopCache::Entries> result;
  };

  RedisStore& store_;
  Settings settings_;
  TopCache top_cache_;
  Metrics metrics_;
  std::mutex flight_mutex_;
  std::shared_ptr<TopFlight> flight_;  // the top read under way, if any
  std::mutex refresh_mutex_;
  std::condition_variable refresh_wanted_;
  bool refresh_due_ = false;
  bool stopping_ = false;
  std::thread refresher_;  // last member: started once everything it uses exists
};

}  // namespace scores
