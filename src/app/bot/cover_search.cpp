#include "app/bot/cover_search.h"

#include <algorithm>
#include <climits>

namespace app {
namespace {

// Set bits of a word, without a call into the runtime library on processors the build does
// not assume a population-count instruction on.
int ones(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Whether some shot (biggest first) shares at least `needed` targets with `left`.
template <class Ones>
bool some_shot_clears(const std::vector<std::array<uint64_t, 4>>& shots,
                      const std::vector<int>& sizes, const std::vector<int>& by_size,
                      const std::array<uint64_t, 4>& left, int words, int needed, Ones ones) {
  for (int s : by_size) {
    if (sizes[s] < needed) return false;  // and so are all after it
    int n = 0;
    for (int i = 0; i < words; ++i) n += ones(shots[s][i] & left[i]);
    if (n >= needed) return true;
  }
  return false;
}

bool some_shot_clears_portable(const std::vector<std::array<uint64_t, 4>>& shots,
                               const std::vector<int>& sizes, const std::vector<int>& by_size,
                               const std::array<uint64_t, 4>& left, int words, int needed) {
  return some_shot_clears(shots, sizes, by_size, left, words, needed, ones);
}

#if defined(__x86_64__)
// The same with the processor's population count, where it has one: the search spends most
// of its time here.
__attribute__((target("popcnt"))) bool some_shot_clears_popcnt(
    const std::vector<std::array<uint64_t, 4>>& shots, const std::vector<int>& sizes,
    const std::vector<int>& by_size, const std::array<uint64_t, 4>& left, int words, int needed) {
  return some_shot_clears(shots, sizes, by_size, left, words, needed,
                          [](uint64_t x) { return __builtin_popcountll(x); });
}
#endif

}  // namespace

size_t CoverSearch::WordsHash::operator()(const Words& w) const {
  // Each word stirred (splitmix64's finish) into the whole: sets that differ in a few targets
  // spread over the table.
  uint64_t h = 0;
  for (uint64_t word : w) {
    uint64_t x = h + word + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    h = x ^ (x >> 31);
  }
  return static_cast<size_t>(h);
}

CoverSearch::CoverSearch(const std::vector<TargetSet>& shots, size_t targets)
    : words_(static_cast<int>((std::min<size_t>(targets, kMaxTargets) + 63) / 64)) {
  by_target_.resize(targets);
  shots_.reserve(shots.size());
  failed_.reserve(4096);
  for (size_t s = 0; s < shots.size(); ++s) {
    shots_.push_back(words_of(shots[s]));
    sizes_.push_back(count(shots_.back()));
    for (size_t t = 0; t < targets; ++t)
      if (shots[s][t]) by_target_[t].push_back(static_cast<int>(s));
    by_size_.push_back(static_cast<int>(s));
  }
  std::stable_sort(by_size_.begin(), by_size_.end(),
                   [&](int a, int b) { return sizes_[a] > sizes_[b]; });
}

CoverSearch::Words CoverSearch::words_of(const TargetSet& set) const {
  Words w{};
  for (size_t t = 0; t < static_cast<size_t>(words_) * 64; ++t)
    if (set[t]) w[t / 64] |= uint64_t{1} << (t % 64);
  return w;
}

int CoverSearch::count(const Words& set) const {
  int n = 0;
  for (int i = 0; i < words_; ++i) n += ones(set[i]);
  return n;
}

int CoverSearch::fewest(const TargetSet& left, int limit, std::vector<int>* plan) {
  const Words start = words_of(left);
  for (int depth = 0; depth <= limit; ++depth) {
    std::vector<int> chosen;
    if (search(start, depth, chosen)) {
      if (plan) *plan = chosen;
      return depth;
    }
  }
  return -1;
}

bool CoverSearch::search(const Words& left, int depth, std::vector<int>& chosen) {
  const int left_count = count(left);
  if (left_count == 0) return true;
  if (depth == 0) return false;
  auto known = failed_.find(left);
  if (known != failed_.end() && known->second >= depth) return false;

  // No plan of `depth` shots can clear more than `depth` times the best single shot: it
  // takes one shot that clears at least a depth-th of what is left.
  const int needed = (left_count + depth - 1) / depth;
#if defined(__x86_64__)
  static const bool has_popcnt = __builtin_cpu_supports("popcnt");
  bool hopeless = has_popcnt
                      ? !some_shot_clears_popcnt(shots_, sizes_, by_size_, left, words_, needed)
                      : !some_shot_clears_portable(shots_, sizes_, by_size_, left, words_, needed);
#else
  bool hopeless = !some_shot_clears_portable(shots_, sizes_, by_size_, left, words_, needed);
#endif

  // Branch on the target that the fewest shots reach: one of them must be in the plan.
  int pick = -1;
  size_t fewest = SIZE_MAX;
  for (int i = 0; i < words_ && !hopeless; ++i) {
    for (uint64_t bits = left[i]; bits && !hopeless; bits &= bits - 1) {
      const size_t t = static_cast<size_t>(i) * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      if (by_target_[t].empty()) hopeless = true;
      if (by_target_[t].size() < fewest) fewest = by_target_[t].size(), pick = static_cast<int>(t);
    }
  }
  if (!hopeless) {
    for (int s : by_target_[pick]) {
      Words rest;
      for (int i = 0; i < kWords; ++i) rest[i] = left[i] & ~shots_[s][i];
      chosen.push_back(s);
      if (search(rest, depth - 1, chosen)) return true;
      chosen.pop_back();
    }
  }
  int& mark = failed_[left];
  mark = std::max(mark, depth);
  return false;
}

}  // namespace app
