#pragma once

#include <cstdint>
#include <limits>

namespace engine {

// Arithmetic on stored counts (coins, earnings, levels): a value edited or grown near the 32-bit
// limit stops there instead of wrapping round to a negative number.
constexpr int32_t saturating_add(int32_t a, int32_t b) {
  int32_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

constexpr int32_t saturating_sub(int32_t a, int32_t b) {
  int32_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

constexpr int32_t saturating_mul(int32_t a, int32_t b) {
  int32_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  return (a < 0) == (b < 0) ? std::numeric_limits<int32_t>::max()
                            : std::numeric_limits<int32_t>::min();
}

}  // namespace engine
