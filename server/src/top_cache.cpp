#include "top_cache.h"

namespace scores {

std::optional<TopCache::Entries> TopCache::get(size_t count, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  // A copy shorter than the depth is the whole table, so it answers any count.
  if (!fresh(now) || (count > entries_.size() && entries_.size() >= depth_)) return std::nullopt;
  size_t skip = entries_.size() > count ? entries_.size() - count : 0;
  return Entries(entries_.begin() + static_cast<std::ptrdiff_t>(skip), entries_.end());
}

uint64_t TopCache::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void TopCache::put(Entries top, uint64_t generation, Clock::time_point now) {
  if (!enabled()) return;
  std::lock_guard lock(mutex_);
  if (generation != generation_) return;
  entries_ = std::move(top);
  keys_.clear();
  for (const auto& entry : entries_) keys_.insert(entry.key);
  valid_ = true;
  has_read_ = true;
  fetched_ = now;
}

void TopCache::written(std::string_view key, std::optional<int64_t> score) {
  std::lock_guard lock(mutex_);
  // Scores never fall and players never leave, so the lowest score of the top only rises:
  // the last read kept, however old, still tells which writes cannot reach the top now.
  bool reaches_top = score && (entries_.size() < depth_ || *score >= entries_.front().score);
  if (has_read_ && !reaches_top && !keys_.contains(std::string(key))) return;
  valid_ = false;
  ++generation_;
}

}  // namespace scores
