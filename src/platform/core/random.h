#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Seeded uniform random numbers.
class Random {
 public:
  explicit Random(uint32_t seed = 20261223u) : engine_(seed) {}
  void seed(uint32_t seed) { engine_.seed(seed); }
  // A uniform integer in min .. max_exclusive - 1; min when the range is empty.
  int range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    return std::uniform_int_distribution<int>(min, max_exclusive - 1)(engine_);
  }
  // A uniform float in 0..1.
  float value() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_); }

 private:
  std::mt19937 engine_;
};

}  // namespace engine
