#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scores {

// A token bucket per writer: `burst` writes at once, refilled at `per_second`. Buckets that
// have refilled to full behave as absent ones and are dropped, so memory follows the number
// of recently active writers only.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double burst, double per_second) : burst_(burst), per_second_(per_second) {}

  // Takes one token for `writer` at `now`; false when the bucket is empty. A non-positive
  // rate switches limiting off.
  bool allow(std::string_view writer, Clock::time_point now = Clock::now());
  size_t tracked_writers() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  void drop_full_buckets(Clock::time_point now);

  double burst_;
  double per_second_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point last_sweep_{};
};

}  // namespace scores
