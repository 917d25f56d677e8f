/*
 * Turns two sRGB colours into L*a*b* and returns the straight-line distance between them: each
 * channel is made linear, the three are mixed into XYZ, and a cube-root curve spaces the result.
 */
#include "app/bot/color_difference.h"

#include <cmath>

namespace app {
namespace {

struct Lab {
  float l, a, b;
};

float linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Lab to_lab(const engine::Color& c) {
  const float r = linear(c.r), g = linear(c.g), b = linear(c.b);
  // sRGB to XYZ (D65), scaled by the white point.
  const float x = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
  const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
  const float z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
  // Near zero a straight line replaces the cube root: black gives f = 16/116, so l = 116 * 16/116
  // - 16 = 0.
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

float color_difference(const engine::Color& a, const engine::Color& b) {
  const Lab p = to_lab(a), q = to_lab(b);
  return std::sqrt((p.l - q.l) * (p.l - q.l) + (p.a - q.a) * (p.a - q.a) +
                   (p.b - q.b) * (p.b - q.b));
}

}  // namespace app
