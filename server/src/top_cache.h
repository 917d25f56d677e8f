#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "redis_store.h"

namespace scores {

// Every player reads the same top of the table, so one instance keeps the deepest read
// (`depth` entries) for up to `ttl` and serves any shorter read from it. A write through
// this instance that can change it (a score reaching the range of the last read kept, or
// any write to a player listed there) drops it at once, so an instance shows its own writes;
// writes through other instances show within `ttl`. A read that raced such a write is not
// kept: it carries the generation it started at, and every dropping write moves it. Writes
// that cannot reach the top move nothing, so a steady stream of them never starves the cache.
class TopCache {
 public:
  using Clock = std::chrono::steady_clock;
  using Entries = std::vector<RedisStore::Entry>;

  TopCache(std::chrono::milliseconds ttl, size_t depth) : ttl_(ttl), depth_(depth) {}

  bool enabled() const { return ttl_.count() > 0; }
  size_t depth() const { return depth_; }
  // The last `count` entries in ascending order, when a fresh copy holds them.
  std::optional<Entries> get(size_t count, Clock::time_point now = Clock::now()) const;
  uint64_t generation() const;
  // Keeps `top` (a read of `depth` entries begun at `generation`) unless a write came between.
  void put(Entries top, uint64_t generation, Clock::time_point now = Clock::now());
  // After a stored write: `score` for a score write, nullopt for a country write.
  void written(std::string_view key, std::optional<int64_t> score);

 private:
  bool fresh(Clock::time_point now) const { return valid_ && now - fetched_ <= ttl_; }

  std::chrono::milliseconds ttl_;
  size_t depth_;
  mutable std::mutex mutex_;
  Entries entries_;
  std::unordered_set<std::string> keys_;
  bool valid_ = false;
  bool has_read_ = false;
  Clock::time_point fetched_{};
  uint64_t generation_ = 0;
};

}  // namespace scores
