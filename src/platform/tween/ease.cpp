#include "platform/tween/ease.h"

// tweeny's headers use the fixed-width integer types without including <cstdint> first.
// clang-format off
#include <cstdint>
#include <tweeny.h>
// clang-format on

namespace engine {
namespace {

template <class Easing>
float run(const Easing& easing, float t) {
  return easing.template run<float>(t, 0.0f, 1.0f);
}

}  // namespace

float evaluate_ease(Ease ease, float t) {
  // The library's formulas are not all exact at the ends; tweens rely on hitting 0 and 1.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  using E = tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return run(E::linear, t);
    case Ease::QuadIn:
      return run(E::quadraticIn, t);
    case Ease::QuadOut:
      return run(E::quadraticOut, t);
    case Ease::QuadInOut:
      return run(E::quadraticInOut, t);
    case Ease::CubicIn:
      return run(E::cubicIn, t);
    case Ease::CubicOut:
      return run(E::cubicOut, t);
    case Ease::CubicInOut:
      return run(E::cubicInOut, t);
    case Ease::SineIn:
      return run(E::sinusoidalIn, t);
    case Ease::SineOut:
      return run(E::sinusoidalOut, t);
    case Ease::SineInOut:
      return run(E::sinusoidalInOut, t);
    case Ease::BackIn:
      return run(E::backIn, t);
    case Ease::BackOut:
      return run(E::backOut, t);
    case Ease::ElasticOut:
      return run(E::elasticOut, t);
    case Ease::BounceOut:
      return run(E::bounceOut, t);
  }
  return t;
}

}  // namespace engine
