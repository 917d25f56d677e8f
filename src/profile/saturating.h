#pragma once

#include <cstdint>
#include <limits>

// Coins, prices and lifetime earnings are 32-bit in the stored settings: sums that would
// leave that range stop at its end instead of wrapping round.
inline int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

inline int SaturatingSubtract(int a, int b) {
  const int64_t difference = static_cast<int64_t>(a) - b;
  if (difference > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (difference < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(difference);
}
