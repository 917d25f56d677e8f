#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgb(unsigned hex, float a = 1) {
  return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, a};
}
inline Rgba mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}
// Coverage of a shape from its signed distance in pixels (negative inside), anti-aliased.
inline float coverage(float distance, float soft = 0.75f) {
  return std::clamp(0.5f - distance / (2 * soft), 0.0f, 1.0f);
}
// Signed distance to a rounded box centred at (cx, cy) with half size (hx, hy).
inline float rounded_box(float x, float y, float cx, float cy, float hx, float hy, float r) {
  float qx = std::abs(x - cx) - hx + r, qy = std::abs(y - cy) - hy + r;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// A picture being made, RGBA floats, rows from the top; "over" paints with alpha.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height), pixels_(width * height) {}
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba& at(int x, int y) { return pixels_[y * width_ + x]; }

  // Paints colour(x, y) (pixel centres) with its alpha over what is there.
  void paint(const std::function<Rgba(float, float)>& colour) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) over(at(x, y), colour(x + 0.5f, y + 0.5f));
  }
  static void over(Rgba& dst, Rgba src) {
    float a = src.a + dst.a * (1 - src.a);
    if (a <= 0) {
      dst = {};
      return;
    }
    dst = {(src.r * src.a + dst.r * dst.a * (1 - src.a)) / a,
           (src.g * src.a + dst.g * dst.a * (1 - src.a)) / a,
           (src.b * src.a + dst.b * dst.a * (1 - src.a)) / a, a};
  }
  // Writes a PNG; false on failure (with a message on stderr).
  bool save(const std::string& file) const;

 private:
  int width_, height_;
  std::vector<Rgba> pixels_;
};

}  // namespace assetgen
