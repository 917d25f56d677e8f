#pragma once

namespace engine {

// Named eases: each maps normalised time 0..1 to normalised progress, with 0 at 0 and exactly
// 1 at 1 (Back and Elastic overshoot in between).
enum class Ease {
  Linear,
  QuadIn,
  QuadOut,
  QuadInOut,
  CubicIn,
  CubicOut,
  CubicInOut,
  SineIn,
  SineOut,
  SineInOut,
  BackIn,
  BackOut,
  ElasticOut,
  BounceOut,
};

// Progress of the ease at normalised time t (clamped to 0..1).
float evaluate_ease(Ease ease, float t);

}  // namespace engine
