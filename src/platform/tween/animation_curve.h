#pragma once

#include <vector>

namespace engine {

// One key of an AnimationCurve. The tangents are slopes (value per unit of time) on each side
// of the key; an infinite tangent makes the segment hold its start value (a step).
struct Keyframe {
  float time = 0;
  float value = 0;
  float in_tangent = 0;
  float out_tangent = 0;
};

// A curve through keys sorted by time, evaluated between neighbouring keys by cubic Hermite
// interpolation (the tangents scaled by the key interval) and held at the end values outside
// the first and last key. An empty curve is 0 everywhere; a single key is its value everywhere.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys with a non-finite time or value are refused with an error line.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Two keys with flat tangents: 3s² − 2s³ between them (s the normalised time).
  static AnimationCurve ease_in_out(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);
  // Two keys whose tangents are the slope between them: a straight line.
  static AnimationCurve linear(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  float evaluate(float time) const;

  // Inserts in time order; a key at the time of an existing one goes after it.
  void add_key(const Keyframe& key);
  const std::vector<Keyframe>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
