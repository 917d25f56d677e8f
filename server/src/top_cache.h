#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "redis_store.h"

namespace scores {

// Every player reads the same top of the table, so one instance keeps the deepest read
// (`depth` entries) for up to `ttl` and serves any shorter read from it. A write through this
// instance shows in it at once: a listed player's new score or country is written into the
// copy (a score moving past equal ones goes below them, as the later arrival), and a write
// the copy cannot show exactly (a player entering the top, whose country it does not hold, or
// a write no replica confirmed) drops it. Writes through other instances show within `ttl`.
// Before the copy expires it asks for a new read (`claim_refresh`), so readers are answered
// from memory while that read runs. A read carries the generation it started at, and every
// write that changes the copy moves it: the writes written into the copy since are written
// into a read that raced them too, and a read that raced a write which dropped the copy is not
// kept. Writes that cannot reach the top move nothing, so a steady stream of them never
// starves the cache.
class TopCache {
 public:
  using Clock = std::chrono::steady_clock;
  using Entries = std::vector<RedisStore::Entry>;

  TopCache(std::chrono::milliseconds ttl, size_t depth) : ttl_(ttl), depth_(depth) {}

  bool enabled() const { return ttl_.count() > 0; }
  size_t depth() const { return depth_; }
  // The last `count` entries in ascending order, when a fresh copy holds them.
  std::optional<Entries> get(size_t count, Clock::time_point now = Clock::now()) const;
  // The answer `render` makes of the last `count` entries, when a fresh copy holds them; made
  // once for each count and kept until the copy changes, so a read of an unchanged top costs
  // a lookup.
  std::optional<std::string> rendered(size_t count,
                                      const std::function<std::string(const Entries&)>& render,
                                      Clock::time_point now = Clock::now());
  uint64_t generation() const;
  // Keeps `top` (a read of `depth` entries begun at `generation`) with this instance's writes
  // since written into it, unless one of them dropped the copy or cannot be shown in it. Either
  // way the refresh it answers is over. True when kept.
  bool put(Entries top, uint64_t generation, Clock::time_point now = Clock::now());
  // After a write this instance stored: `score` for a score write, `country` for a country
  // write. `confirmed` false: the primary took it but no replica confirmed it, so it may yet
  // be lost and is not shown; the copy is dropped instead.
  void written(std::string_view key, std::optional<int64_t> score,
               std::optional<int64_t> country = std::nullopt, bool confirmed = true);
  // True once per refresh for the reader that should start it: the copy is past half its
  // life (still served meanwhile) and no refresh is under way. The refresh ends with `put`,
  // or with `refresh_failed`.
  bool claim_refresh(Clock::time_point now = Clock::now());
  void refresh_failed();

 private:
  // A write of this instance shown in the copy; `generation` is the one it moved to.
  struct Patch {
    uint64_t generation;
    std::string key;
    std::optional<int64_t> score;
    std::optional<int64_t> country;
  };
  static constexpr size_t kMaxPatches = 1024;
  static constexpr size_t kMaxBodies = 8;

  bool fresh(Clock::time_point now) const { return valid_ && now - fetched_ <= ttl_; }
  void drop();
  // Writes `patch` into `entries`; false when they cannot show it (a player they do not list
  // whose score now reaches them).
  bool apply(Entries& entries, const Patch& patch) const;

  std::chrono::milliseconds ttl_;
  size_t depth_;
  mutable std::mutex mutex_;
  Entries entries_;
  std::unordered_set<std::string> keys_;
  bool valid_ = false;
  bool has_read_ = false;
  bool refreshing_ = false;
  Clock::time_point fetched_{};
  uint64_t generation_ = 0;
  // Reads begun before `barrier_` (a write that dropped the copy) or `patches_from_` (the
  // oldest write no longer in `patches_`) are not kept.
  uint64_t barrier_ = 0;
  uint64_t patches_from_ = 0;
  std::vector<Patch> patches_;
  std::vector<std::pair<size_t, std::string>> bodies_;  // count -> answer, for entries_
};

}  // namespace scores
