/*
 * Draws the game's simple pictures in code, as white textures whose shape lies only in the alpha
 * channel. Each function starts from a blank texture, measures every pixel centre's signed
 * distance to its shape and lets coverage turn that into alpha. Shapes made of several parts take
 * the smallest distance, which joins the parts without seams.
 */
#include "app/level/procedural_textures.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace app {
namespace {

// Alpha from a signed distance (negative inside), smoothed over about a pixel.
uint8_t coverage(float distance) {
  // Half a pixel inside (-0.5) gives 255, the edge itself (0) gives 128, and half a pixel outside
  // gives 0.
  float a = std::clamp(0.5f - distance, 0.0f, 1.0f);
  return static_cast<uint8_t>(std::lround(a * 255));
}

// Transparent pixels are white too, so filtering at a shape's edge mixes in no dark fringe.
// Callers write only the fourth byte of each pixel.
engine::TexturePtr blank(std::string name, int width, int height) {
  auto t = std::make_shared<engine::Texture>();
  t->name = std::move(name);
  t->width = width;
  t->height = height;
  t->rgba.assign(static_cast<size_t>(width) * height * 4, 255);
  for (size_t i = 3; i < t->rgba.size(); i += 4) t->rgba[i] = 0;
  return t;
}

}  // namespace

engine::TexturePtr path_line_texture() {
  constexpr int kWidth = 64, kHeight = 32;
  auto t = blank("Path Dashes", kWidth, kHeight);
  // One dash a texture repeat: a capsule centred in the picture, half its width long.
  const float cy = kHeight / 2.0f, radius = kHeight * 0.32f;
  // The straight part runs from 19.2 to 44.8. The round ends, of radius 10.24, stretch the dash to
  // about 9 and 55, which leaves some 18 clear pixels between dashes when the texture repeats.
  const float x0 = kWidth * 0.3f, x1 = kWidth * 0.7f;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Sampling at pixel centres keeps the shape symmetric. The distance to the nearest point of
      // the middle segment, less the radius, makes the capsule.
      float px = x + 0.5f, py = y + 0.5f;
      float cx = std::clamp(px, x0, x1);
      float d = std::hypot(px - cx, py - cy) - radius;
      t->rgba[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] = coverage(d);
    }
  return t;
}

std::vector<engine::SpritePtr> splat_sprites(int count) {
  constexpr int kSize = 96;
  std::vector<engine::SpritePtr> sprites;
  // One generator serves all the sprites in turn, so a larger count leaves the earlier blotches as
  // they were, but an added or reordered draw changes those that follow.
  std::mt19937 rng(7);  // fixed: the same blotches every run
  std::uniform_real_distribution<float> unit(0, 1);
  for (int n = 0; n < count; ++n) {
    struct Blob {
      float x, y, r;
    };
    std::vector<Blob> blobs;
    const float c = kSize / 2.0f;
    blobs.push_back({c, c, kSize * 0.26f});
    // Lobes around the rim and a few loose drops further out.
    int lobes = 5 + static_cast<int>(unit(rng) * 4);
    // Five to eight lobes, centred 17 to 27 pixels out, straddle the main blob's rim at 25, so
    // each one joins it.
    for (int i = 0; i < lobes; ++i) {
      float a = unit(rng) * 6.2831853f, d = kSize * (0.18f + unit(rng) * 0.1f);
      blobs.push_back(
          {c + std::cos(a) * d, c + std::sin(a) * d, kSize * (0.08f + unit(rng) * 0.07f)});
    }
    // Three to six drops, centred about 32 to 43 pixels out, beyond the main blob's rim.
    int drops = 3 + static_cast<int>(unit(rng) * 4);
    for (int i = 0; i < drops; ++i) {
      float a = unit(rng) * 6.2831853f, d = kSize * (0.33f + unit(rng) * 0.12f);
      blobs.push_back(
          {c + std::cos(a) * d, c + std::sin(a) * d, kSize * (0.025f + unit(rng) * 0.03f)});
    }
    auto t = blank("Splat " + std::to_string(n + 1), kSize, kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        float best = 1e9f;
        for (const Blob& b : blobs)
          best = std::min(best, std::hypot(x + 0.5f - b.x, y + 0.5f - b.y) - b.r);
        t->rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = coverage(best);
      }
    sprites.push_back(std::make_shared<engine::Sprite>(engine::Sprite{t->name, t}));
  }
  return sprites;
}

engine::SpritePtr disc_sprite() {
  constexpr int kSize = 64;
  auto t = blank("Disc", kSize, kSize);
  const float c = kSize / 2.0f;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // The radius of 31 in a half width of 32 leaves room for the smoothed edge.
      float d = std::hypot(x + 0.5f - c, y + 0.5f - c) - (c - 1);
      t->rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = coverage(d);
    }
  return std::make_shared<engine::Sprite>(engine::Sprite{t->name, t});
}

engine::SpritePtr hand_sprite() {
  constexpr int kSize = 128;
  auto t = blank("Hand", kSize, kSize);
  // Rounded boxes (rows from the top): the finger, the palm, and three folded knuckles.
  struct RoundBox {
    float x0, y0, x1, y1, r;
  };
  const RoundBox parts[] = {{50, 8, 72, 80, 11},
                            {34, 60, 98, 118, 16},
                            {72, 52, 90, 78, 9},
                            {86, 58, 104, 84, 9},
                            {20, 70, 40, 100, 10}};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float px = x + 0.5f, py = y + 0.5f, best = 1e9f;
      for (const RoundBox& b : parts) {
        // Clamping to the box shrunk by r and then taking r off the distance rounds the corners.
        // Each side must be at least 2r, or clamp's bounds would cross; the finger, 22 wide with r
        // 11, just fits.
        float cx = std::clamp(px, b.x0 + b.r, b.x1 - b.r),
              cy = std::clamp(py, b.y0 + b.r, b.y1 - b.r);
        best = std::min(best, std::hypot(px - cx, py - cy) - b.r);
      }
      t->rgba[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = coverage(best);
    }
  return std::make_shared<engine::Sprite>(engine::Sprite{t->name, t});
}

}  // namespace app
