#include "top_cache.h"

#include <algorithm>

namespace scores {

std::optional<TopCache::Entries> TopCache::get(size_t count, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  // A copy shorter than the depth is the whole table, so it answers any count.
  if (!fresh(now) || (count > entries_.size() && entries_.size() >= depth_)) return std::nullopt;
  size_t skip = entries_.size() > count ? entries_.size() - count : 0;
  return Entries(entries_.begin() + static_cast<std::ptrdiff_t>(skip), entries_.end());
}

std::optional<std::string> TopCache::rendered(
    size_t count, const std::function<std::string(const Entries&)>& render, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!fresh(now) || (count > entries_.size() && entries_.size() >= depth_)) return std::nullopt;
  for (const auto& [made_for, body] : bodies_)
    if (made_for == count) return body;
  size_t skip = entries_.size() > count ? entries_.size() - count : 0;
  std::string body =
      render(Entries(entries_.begin() + static_cast<std::ptrdiff_t>(skip), entries_.end()));
  if (bodies_.size() >= kMaxBodies) bodies_.clear();
  bodies_.emplace_back(count, body);
  return body;
}

uint64_t TopCache::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

bool TopCache::apply(Entries& entries, const Patch& patch) const {
  auto at = std::find_if(entries.begin(), entries.end(),
                         [&](const RedisStore::Entry& entry) { return entry.key == patch.key; });
  if (at == entries.end()) {
    // Not listed: it stays out only if its score cannot reach the top.
    bool full = entries.size() >= depth_;
    return !patch.score || (full && !entries.empty() && *patch.score < entries.front().score);
  }
  if (!patch.score) {
    at->country = patch.country;
    return true;
  }
  // A read may already hold the write; an equal score keeps its place.
  if (*patch.score <= at->score) return true;
  RedisStore::Entry moved = std::move(*at);
  moved.score = *patch.score;
  entries.erase(at);
  // Ascending order; among equal scores the earlier arrival is last, so the one moving up
  // goes in front of (below) every entry already at its new score.
  auto place =
      std::lower_bound(entries.begin(), entries.end(), moved.score,
                       [](const RedisStore::Entry& entry, int64_t s) { return entry.score < s; });
  entries.insert(place, std::move(moved));
  return true;
}

bool TopCache::put(Entries top, uint64_t generation, Clock::time_point now) {
  if (!enabled()) return false;
  std::lock_guard lock(mutex_);
  refreshing_ = false;
  if (generation < barrier_ || generation < patches_from_) return false;
  for (const Patch& patch : patches_)
    if (patch.generation > generation && !apply(top, patch)) return false;
  // Reads begun before this one are older than what it now holds.
  std::erase_if(patches_, [&](const Patch& patch) { return patch.generation <= generation; });
  patches_from_ = generation;
  entries_ = std::move(top);
  bodies_.clear();
  keys_.clear();
  for (const auto& entry : entries_) keys_.insert(entry.key);
  valid_ = true;
  has_read_ = true;
  fetched_ = now;
  return true;
}

bool TopCache::claim_refresh(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (refreshing_ || !fresh(now) || now - fetched_ < ttl_ / 2) return false;
  refreshing_ = true;
  return true;
}

void TopCache::refresh_failed() {
  std::lock_guard lock(mutex_);
  refreshing_ = false;
}

void TopCache::drop() {
  valid_ = false;
  bodies_.clear();
  barrier_ = ++generation_;
  patches_.clear();
}

void TopCache::written(std::string_view key, std::optional<int64_t> score,
                       std::optional<int64_t> country, bool confirmed) {
  std::lock_guard lock(mutex_);
  // Scores never fall and players never leave, so the lowest score of the top only rises:
  // the last read kept, however old, still tells which writes cannot reach the top now.
  bool listed = keys_.contains(std::string(key));
  bool full = entries_.size() >= depth_;
  bool reaches_top = score && (!full || entries_.empty() || *score >= entries_.front().score);
  if (has_read_ && !reaches_top && !listed) return;
  if (!has_read_ || !confirmed || !listed) return drop();
  Patch patch{++generation_, std::string(key), score, country};
  if (valid_) {
    apply(entries_, patch);  // listed, so it always shows
    bodies_.clear();
  }
  if (patches_.size() >= kMaxPatches) {
    patches_from_ = patches_.front().generation;
    patches_.erase(patches_.begin());
  }
  patches_.push_back(std::move(patch));
}

}  // namespace scores
