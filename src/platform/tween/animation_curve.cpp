/*
 * Keeps keys sorted by time and blends between the two around the asked time. The constructor and
 * add_key both drop unusable keys and preserve the order, which the binary search in evaluate
 * depends on.
 */
#include "platform/tween/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace engine {
namespace {

// Infinite tangents pass because evaluate reads them as steps. A NaN time would compare false with
// everything and break the sort order.
bool usable(const Keyframe& key) {
  if (std::isfinite(key.time) && std::isfinite(key.value) && !std::isnan(key.in_tangent) &&
      !std::isnan(key.out_tangent))
    return true;
  Log::error("animation curve: refused a key with a non-finite time, value or tangent (time " +
             std::to_string(key.time) + ", value " + std::to_string(key.value) + ")");
  return false;
}

bool earlier(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  std::erase_if(keys, [](const Keyframe& k) { return !usable(k); });
  // Stable, so keys at one time stay in the order given, matching where add_key puts a later
  // duplicate.
  std::stable_sort(keys.begin(), keys.end(), earlier);
  keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::ease_in_out(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
  // Two keys at the same time have no slope; 0 avoids the division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::add_key(const Keyframe& key) {
  if (!usable(key)) return;
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key, earlier), key);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Also catches a NaN time, which reads as the start of the curve.
  if (!(time > keys_.front().time)) return keys_.front().value;
  // The segment [a, b] with a.time <= time < b.time; the interval is never zero.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, earlier);
  if (next == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  if (std::isinf(a.out_tangent) || std::isinf(b.in_tangent)) return a.value;

  // For the default ease_in_out at time 0.25, s is 0.25, h01 is -0.03125 + 0.1875 = 0.15625, and
  // with flat tangents that is the result.
  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * a.value + h10 * span * a.out_tangent + h01 * b.value + h11 * span * b.in_tangent;
}

}  // namespace engine
