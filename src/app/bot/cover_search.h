#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace app {

// Covers a set of targets with the fewest shots, each shot one of those given (none a subset
// of another): an iterative-deepening search that always branches on the target fewest shots
// reach, and remembers the sets of targets it found no cover for.
class CoverSearch {
 public:
  static constexpr int kMaxTargets = 256;
  using TargetSet = std::bitset<kMaxTargets>;

  CoverSearch(const std::vector<TargetSet>& shots, size_t targets);

  // The fewest shots that cover `left`, up to `limit`; the shots into `plan`. -1 beyond limit.
  int fewest(const TargetSet& left, int limit, std::vector<int>* plan);

 private:
  static constexpr int kWords = kMaxTargets / 64;
  // A set of targets as 64-bit words, only the first words_ of them in use.
  using Words = std::array<uint64_t, kWords>;
  struct WordsHash {
    size_t operator()(const Words& w) const;
  };

  Words words_of(const TargetSet& set) const;
  int count(const Words& set) const;
  bool search(const Words& left, int depth, std::vector<int>& chosen);

  int words_ = 0;
  std::vector<Words> shots_;
  std::vector<int> sizes_;    // targets in each shot
  std::vector<int> by_size_;  // the shots, biggest first
  std::vector<std::vector<int>> by_target_;
  std::unordered_map<Words, int, WordsHash> failed_;
};

}  // namespace app
