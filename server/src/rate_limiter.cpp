/*
 * Keeps a token bucket per writer: it starts at burst_, refills with elapsed time and pays one
 * token per allowed call. A rate of zero or less turns limiting off.
 */
#include "rate_limiter.h"

#include <algorithm>

namespace scores {

bool RateLimiter::allow(std::string_view writer, Clock::time_point now) {
  if (per_second_ <= 0) return true;
  std::lock_guard lock(mutex_);
  if (now - last_sweep_ > std::chrono::seconds(10)) drop_full_buckets(now);
  auto [it, inserted] = buckets_.try_emplace(std::string(writer), Bucket{burst_, now});
  Bucket& bucket = it->second;
  if (!inserted) {
    double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // At rate 2, 0.5 tokens after 0.4 s become 1.3, enough for one call.
    bucket.tokens = std::min(burst_, bucket.tokens + std::max(0.0, elapsed) * per_second_);
    bucket.updated = std::max(bucket.updated, now);
  }
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

size_t RateLimiter::tracked_writers() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

// Called with mutex_ held. Forgetting a refilled bucket changes nothing, since a new one starts
// full.
void RateLimiter::drop_full_buckets(Clock::time_point now) {
  last_sweep_ = now;
  std::erase_if(buckets_, [&](const auto& entry) {
    double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
    return entry.second.tokens + elapsed * per_second_ >= burst_;
  });
}

}  // namespace scores
