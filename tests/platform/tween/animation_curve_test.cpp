/*
 * Checks keyframe curves and the named easing functions by comparing sampled outputs with values
 * worked out by hand. Curve samples run through one table, rejected keys are observed through
 * captured log output, and eases are tested at their ends and then at chosen inner points.
 */
#include "platform/tween/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/log.h"
#include "platform/tween/ease.h"

namespace {

using engine::AnimationCurve;
using engine::Ease;
using engine::Keyframe;

struct CurveCase {
  const char* name;
  AnimationCurve curve;
  float time;
  float expected;
};

const float kInfinity = std::numeric_limits<float>::infinity();

TEST(AnimationCurveTest, EvaluatesKeysByHermiteAndHoldsTheEnds) {
  // With zero end slopes the curve reduces to 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 =
  // 0.15625.
  const AnimationCurve ease = AnimationCurve::ease_in_out();
  // Slope 0.5 over an interval of 2: only right when tangents are scaled by the interval.
  const AnimationCurve sloped({{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}});
  const AnimationCurve hill({{0, 0}, {1, 10}, {3, 0}});
  // Times are absolute, so each segment is normalised first: for ends (1, 2) and (3, 6), time 1.5
  // is a quarter of the way, giving 2 + 4 * 0.15625 = 2.625.
  const std::vector<CurveCase> cases = {
      {"ease start", ease, 0, 0},
      {"ease quarter", ease, 0.25f, 0.15625f},
      {"ease half", ease, 0.5f, 0.5f},
      {"ease three quarters", ease, 0.75f, 0.84375f},
      {"ease end", ease, 1, 1},
      {"held before the first key", ease, -3, 0},
      {"held after the last key", ease, 7, 1},
      {"ease over other ends", AnimationCurve::ease_in_out(1, 2, 3, 6), 1.5f, 2.625f},
      {"linear", AnimationCurve::linear(0, 0, 2, 4), 0.5f, 1},
      {"tangents scaled by the interval", sloped, 0.5f, 0.25f},
      {"second segment of three keys", hill, 2, 5},
      {"on an inner key", hill, 1, 10},
      {"keys given out of order", AnimationCurve({{1, 1}, {0, 0}}), 0.25f, 0.15625f},
      {"infinite tangent holds the segment", AnimationCurve({{0, 0, 0, kInfinity}, {1, 1}}), 0.9f,
       0},
      {"two keys at one time make a step", AnimationCurve({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), 1, 1},
      {"empty", AnimationCurve(), 0.5f, 0},
      {"single key", AnimationCurve({{5, 3}}), -100, 3},
      {"NaN time reads as the start", ease, std::nanf(""), 0},
  };
  for (const CurveCase& c : cases) EXPECT_FLOAT_EQ(c.curve.evaluate(c.time), c.expected) << c.name;
}

TEST(AnimationCurveTest, RefusesNonFiniteKeysWithAnError) {
  // Capture has to begin before the curve is built, because the constructor reports the first of
  // the two expected errors and add_key the second.
  engine::Log::capture();
  AnimationCurve curve({{0, 0}, {std::nanf(""), 1}, {1, 1}});
  curve.add_key({0.5f, kInfinity});
  curve.add_key({2, 3});
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "non-finite"), 2);
  // Stopped before the ASSERT, which returns from the test on failure and would otherwise leave
  // capture running.
  engine::Log::stop_capture();
  ASSERT_EQ(curve.keys().size(), 3u);
  EXPECT_FLOAT_EQ(curve.evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(curve.evaluate(2), 3);
}

TEST(EaseTest, NamedEasesStartAtZeroEndAtOneAndBendAsNamed) {
  // Relies on the enumerators being contiguous from zero with BounceOut last; an ease added after
  // it would go untested here.
  for (int i = 0; i <= static_cast<int>(Ease::BounceOut); ++i) {
    const auto ease = static_cast<Ease>(i);
    EXPECT_EQ(engine::evaluate_ease(ease, 0), 0) << i;
    EXPECT_EQ(engine::evaluate_ease(ease, 1), 1) << i;
    EXPECT_EQ(engine::evaluate_ease(ease, 1.5f), 1) << i;
  }
  const struct {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},  {Ease::QuadIn, 0.5f, 0.25f},
      {Ease::QuadOut, 0.5f, 0.75f},  {Ease::CubicInOut, 0.25f, 0.0625f},
      {Ease::SineInOut, 0.5f, 0.5f}, {Ease::CubicOut, 0.5f, 0.875f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(engine::evaluate_ease(c.ease, c.t), c.expected, 1e-6) << static_cast<int>(c.ease);
  EXPECT_GT(engine::evaluate_ease(Ease::BackOut, 0.7f), 1);  // overshoots before settling
}

}  // namespace
