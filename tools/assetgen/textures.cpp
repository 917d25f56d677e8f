#include "textures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "picture.h"

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265f;

struct Dir {
  float x, y, z;
};
float dot(Dir a, Dir b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Dir normalise(Dir d) {
  float l = std::sqrt(dot(d, d));
  return {d.x / l, d.y / l, d.z / l};
}
// Angle in radians between two unit directions.
float angle(Dir a, Dir b) {
  return std::acos(std::clamp(dot(a, b), -1.0f, 1.0f));
}

// The direction a pixel of a ball skin shows: the picture wraps the sphere, longitude across
// (u), latitude down from the north pole (v), as the game's sphere mesh maps it.
Dir sphere_dir(float u, float v) {
  float theta = u * 2 * kPi, phi = v * kPi;
  return {std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
}

std::vector<Dir> fibonacci(int n) {
  std::vector<Dir> points;
  const float golden = kPi * (3 - std::sqrt(5.0f));
  for (int i = 0; i < n; ++i) {
    float y = 1 - (i + 0.5f) * 2 / n, r = std::sqrt(1 - y * y), a = golden * i;
    points.push_back({std::cos(a) * r, y, std::sin(a) * r});
  }
  return points;
}

// Nearest and second-nearest angle to a point set (for cells and dots).
std::pair<float, float> nearest2(Dir d, const std::vector<Dir>& points) {
  float a = 10, b = 10;
  for (const Dir& p : points) {
    float t = angle(d, p);
    if (t < a)
      b = a, a = t;
    else if (t < b)
      b = t;
  }
  return {a, b};
}

// Smooth value noise on the sphere, for clouds and nebulae.
float noise3(float x, float y, float z) {
  auto hash = [](int i, int j, int k) {
    unsigned h = static_cast<unsigned>(i * 374761393 + j * 668265263 + k * 2147483647);
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y)),
      k = static_cast<int>(std::floor(z));
  float fx = x - i, fy = y - j, fz = z - k;
  auto s = [](float t) { return t * t * (3 - 2 * t); };
  float u = s(fx), v = s(fy), w = s(fz);
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  float c00 = lerp(hash(i, j, k), hash(i + 1, j, k), u);
  float c10 = lerp(hash(i, j + 1, k), hash(i + 1, j + 1, k), u);
  float c01 = lerp(hash(i, j, k + 1), hash(i + 1, j, k + 1), u);
  float c11 = lerp(hash(i, j + 1, k + 1), hash(i + 1, j + 1, k + 1), u);
  return lerp(lerp(c00, c10, v), lerp(c01, c11, v), w);
}
float fractal(Dir d, float scale) {
  float sum = 0, amp = 0.5f;
  for (int o = 0; o < 4; ++o) {
    sum += amp * noise3(d.x * scale + 11, d.y * scale + 7, d.z * scale + 3);
    scale *= 2;
    amp *= 0.5f;
  }
  return sum / 0.9375f;
}

// One pixel of the ball picture is about this many radians on the sphere.
constexpr int kBallWidth = 512, kBallHeight = 256;
constexpr float kPixelAngle = 2 * kPi / kBallWidth;
float edge(float distance_radians) {
  return coverage(distance_radians / kPixelAngle);
}

using Skin = std::function<Rgba(Dir, float u, float v)>;

Rgba classic(Dir d, float u, float) {
  // A beach ball: six coloured gores meeting at white caps.
  const Rgba gores[6] = {rgb(0xF94144), rgb(0xFFFFFF), rgb(0x277DA1),
                         rgb(0xF9C74F), rgb(0xFFFFFF), rgb(0x43AA8B)};
  float g = u * 6;
  int i = static_cast<int>(g) % 6;
  float f = g - std::floor(g);
  // Soft seam between gores (seams are meridians, so narrower towards the poles).
  float seam_width = kPixelAngle * 6 / std::max(0.05f, std::sqrt(1 - d.y * d.y)) / (2 * kPi);
  Rgba c = gores[i];
  if (f < seam_width) c = mix(gores[(i + 5) % 6], c, 0.5f + 0.5f * f / seam_width);
  float cap = angle(d, {0, 1, 0});
  float bottom = angle(d, {0, -1, 0});
  float cap_cover = std::max(edge(cap - 0.32f), edge(bottom - 0.32f));
  return mix(c, rgb(0xFAFAFA), cap_cover);
}

Rgba candy(Dir d, float u, float v) {
  // Pink and white stripes spiralling from pole to pole.
  float t = u * 8 + v * 3;
  float f = t - std::floor(t);
  float width = 8 * kPixelAngle / (2 * kPi) * 3 / std::max(0.2f, std::sqrt(1 - d.y * d.y));
  float stripe = coverage((std::abs(f - 0.5f) - 0.25f) / std::max(width, 0.01f) * 2);
  return mix(rgb(0xFFF1F7), rgb(0xFF4F9A), stripe);
}

Rgba ocean(Dir d, float u, float) {
  float wave = std::sin(u * 2 * kPi * 5 + d.y * 0) * 0.12f;
  float band = std::sin((d.y + wave) * 10);
  Rgba deep = rgb(0x0B4F9C), light = rgb(0x4CC9F0);
  Rgba c = mix(deep, light, 0.5f + 0.5f * band);
  float foam = coverage((std::abs(std::sin((d.y + wave) * 10 - 1.3f)) - 0.08f) * 30);
  return mix(c, rgb(0xE8FBFF), foam * 0.9f);
}

Rgba lime(Dir d, float, float) {
  static const std::vector<Dir> dots = fibonacci(26);
  float a = nearest2(d, dots).first;
  return mix(rgb(0x8AC926), rgb(0xFFFFFF), edge(a - 0.21f));
}

Rgba sunset(Dir d, float, float) {
  float t = 0.5f - 0.5f * d.y;  // 0 at the top
  Rgba top = rgb(0xFFD166), middle = rgb(0xF3722C), bottom = rgb(0x9D4EDD);
  Rgba c = t < 0.5f ? mix(top, middle, t * 2) : mix(middle, bottom, t * 2 - 1);
  float band = edge(std::abs(d.y - 0.05f) * 1.0f - 0.06f);
  return mix(c, rgb(0xFFF4E0), band);
}

Rgba galaxy(Dir d, float, float) {
  float n = fractal(d, 2.5f);
  Rgba c = mix(rgb(0x10002B), rgb(0x5A189A), std::clamp(n * 1.6f - 0.4f, 0.0f, 1.0f));
  c = mix(c, rgb(0xF72585), std::clamp(n * 2.2f - 1.35f, 0.0f, 1.0f) * 0.7f);
  static const std::vector<Dir> stars = fibonacci(140);
  static std::vector<float> sizes = [] {
    std::vector<float> s;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> r(0.01f, 0.035f);
    for (int i = 0; i < 140; ++i) s.push_back(r(rng));
    return s;
  }();
  for (size_t i = 0; i < stars.size(); ++i) {
    float a = angle(d, stars[i]);
    if (a < 0.08f) c = mix(c, rgb(0xFFFFFF), edge(a - sizes[i]));
  }
  return c;
}

Rgba zebra(Dir d, float u, float) {
  float wobble = std::sin(u * 2 * kPi * 3) * 0.09f + std::sin(u * 2 * kPi * 7) * 0.03f;
  float s = std::sin((d.y + wobble) * 14);
  return mix(rgb(0xF8F9FA), rgb(0x161A1D), coverage(-s * 9));
}

Rgba lava(Dir d, float, float) {
  static const std::vector<Dir> cells = fibonacci(38);
  auto [a, b] = nearest2(d, cells);
  float crack = b - a;  // small near the border between two cells
  float glow = std::clamp(1 - crack / 0.09f, 0.0f, 1.0f);
  Rgba rock = mix(rgb(0x3D0C02), rgb(0x6A040F), fractal(d, 6));
  Rgba c = mix(rock, rgb(0xFF7B00), glow * glow);
  return mix(c, rgb(0xFFD000), std::pow(glow, 6.0f));
}

Rgba melon(Dir d, float u, float) {
  float wobble = std::sin(d.y * 9 + u * 40) * 0.012f;
  float g = u * 14 + wobble * 14;
  float f = g - std::floor(g);
  float stripe = coverage((std::abs(f - 0.5f) - 0.2f) * 12);
  Rgba c = mix(rgb(0x2D6A4F), rgb(0x95D5B2), stripe);
  return mix(c, rgb(0x1B4332), (1 - std::abs(d.y)) * 0.0f);
}

Rgba football(Dir d, float, float) {
  // Black patches at the twelve corners of an icosahedron on a white ball.
  static const std::vector<Dir> corners = [] {
    const float p = (1 + std::sqrt(5.0f)) / 2;
    std::vector<Dir> c;
    for (float s1 : {-1.0f, 1.0f})
      for (float s2 : {-1.0f, 1.0f}) {
        c.push_back(normalise({0, s1, s2 * p}));
        c.push_back(normalise({s1, s2 * p, 0}));
        c.push_back(normalise({s2 * p, 0, s1}));
      }
    return c;
  }();
  float a = nearest2(d, corners).first;
  // Pentagons: distance measured against a five-fold wobble.
  return mix(rgb(0xFDFDFD), rgb(0x1F2124), edge(a - 0.3f));
}

bool write_ball(const std::string& folder, const std::string& name, const Skin& skin) {
  Picture p(kBallWidth, kBallHeight);
  p.paint([&](float x, float y) {
    float u = x / kBallWidth, v = y / kBallHeight;
    Rgba c = skin(sphere_dir(u, v), u, v);
    c.a = 1;
    return c;
  });
  return p.save(folder + "/balls/" + name + ".png");
}

// Alpha-only pictures are white: the game tints them.
Rgba white(float a) {
  return {1, 1, 1, a};
}

bool write_path_textures(const std::string& folder) {
  // Chevrons pointing along +u, the way the ball travels.
  Picture arrows(128, 64);
  arrows.paint([](float x, float y) {
    float cy = 32, dy = std::abs(y - cy);
    // Distance to a ">" made of two thick strokes meeting at x = 84.
    float tip = 84, slope = 0.9f;
    float along = x - (tip - dy * slope);
    float d = std::abs(along) * 0.74f - 7;
    d = std::max(d, dy - 24);
    return white(coverage(d));
  });
  // Dashes with a dark rim: the game tints the line by the ball's path colour, which leaves the
  // rim near black, so the path reads over any floor or target, even one of its own colour.
  // The rim's shade is kPathOutlineShade in src/app/level/ball_skins.h.
  Picture dashes(128, 64);
  dashes.paint([](float x, float y) {
    const float core = coverage(rounded_box(x, y, 64, 32, 34, 16, 16));
    const float rim = coverage(rounded_box(x, y, 64, 32, 41, 23, 23));
    Rgba c = mix(rgb(0x1F1F1F), rgb(0xFFFFFF), core);
    c.a = rim;
    return c;
  });
  return arrows.save(folder + "/path_arrows.png") && dashes.save(folder + "/path_dashes.png");
}

bool write_splats(const std::string& folder) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> unit(0, 1);
  for (int n = 1; n <= 4; ++n) {
    struct Blob {
      float x, y, r;
    };
    std::vector<Blob> blobs{{64, 64, 30}};
    int lobes = 6 + static_cast<int>(unit(rng) * 4);
    for (int i = 0; i < lobes; ++i) {
      float a = unit(rng) * 2 * kPi, d = 24 + unit(rng) * 12;
      blobs.push_back({64 + std::cos(a) * d, 64 + std::sin(a) * d, 9 + unit(rng) * 9});
    }
    int drops = 5 + static_cast<int>(unit(rng) * 5);
    for (int i = 0; i < drops; ++i) {
      float a = unit(rng) * 2 * kPi, d = 44 + unit(rng) * 14;
      blobs.push_back({64 + std::cos(a) * d, 64 + std::sin(a) * d, 2.5f + unit(rng) * 4});
    }
    Picture p(128, 128);
    p.paint([&](float x, float y) {
      // A smooth union of the blobs (metaballs) gives wet, rounded joins.
      float field = 0;
      for (const Blob& b : blobs) {
        float d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
        field += b.r * b.r / std::max(d2, 1e-3f);
      }
      float a = std::clamp((field - 1) * 3, 0.0f, 1.0f);
      // A lighter rim gives the dried edge of a paint spill.
      float inner = std::clamp((field - 1.6f) * 2, 0.0f, 1.0f);
      return Rgba{1, 1, 1, a * (0.8f + 0.2f * inner)};
    });
    if (!p.save(folder + "/splat_" + std::to_string(n) + ".png")) return false;
  }
  return true;
}

bool write_particle(const std::string& folder) {
  Picture p(64, 64);
  p.paint([](float x, float y) {
    float r = std::hypot(x - 32, y - 32);
    float a = std::clamp((30 - r) / 6, 0.0f, 1.0f);
    float glint = std::clamp(1 - std::hypot(x - 24, y - 22) / 9, 0.0f, 1.0f);
    Rgba c = white(a);
    c.r = c.g = c.b = 0.85f + 0.15f * glint;
    return c;
  });
  return p.save(folder + "/splash_drop.png");
}

bool write_interface(const std::string& folder) {
  // A rounded panel: white, a faint top-to-bottom shade, tinted by the game.
  Picture panel(128, 128);
  panel.paint([](float x, float y) {
    float a = coverage(rounded_box(x, y, 64, 64, 63, 63, 30));
    float shade = 1 - 0.06f * y / 128;
    return Rgba{shade, shade, shade, a};
  });
  // A button with a lip: lighter face over a darker base.
  Picture button(256, 112);
  button.paint([](float x, float y) {
    float base = coverage(rounded_box(x, y, 128, 60, 126, 50, 48));
    float face = coverage(rounded_box(x, y, 128, 50, 126, 48, 46));
    float shine = std::clamp(1 - y / 60, 0.0f, 1.0f) * 0.1f;
    Rgba c{0.72f, 0.72f, 0.75f, base};
    Picture::over(c, Rgba{0.9f + shine, 0.9f + shine, 0.92f + shine, face});
    return c;
  });
  // A pointing hand: a white glove with a dark outline, finger up.
  Picture hand(128, 128);
  hand.paint([](float x, float y) {
    const float parts[][5] = {{52, 6, 74, 78, 11},
                              {34, 58, 100, 120, 18},
                              {72, 50, 92, 80, 10},
                              {88, 56, 106, 86, 9},
                              {18, 66, 42, 100, 11}};
    float d = 1e9f;
    for (const auto& b : parts)
      d = std::min(d, rounded_box(x, y, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2, (b[2] - b[0]) / 2,
                                  (b[3] - b[1]) / 2, b[4]));
    Rgba c = rgb(0x1D1F2B, coverage(d - 4));
    Picture::over(c, rgb(0xFFFFFF, coverage(d + 1)));
    // A cuff line across the wrist.
    if (y > 108 && y < 112) Picture::over(c, rgb(0xC9CEDD, coverage(d + 3)));
    return c;
  });
  // A gold coin: rim, inner face, an embossed star and a shine.
  Picture coin(128, 128);
  coin.paint([](float x, float y) {
    float r = std::hypot(x - 64, y - 64);
    Rgba c = rgb(0xB7791F, coverage(r - 60));
    Picture::over(c, rgb(0xF6C343, coverage(r - 54)));
    Picture::over(c, rgb(0xE9A825, coverage(r - 44)));
    float a = std::atan2(y - 64, x - 64) + kPi / 2;
    float star = 30 * (0.55f + 0.45f * std::cos(5 * a)) - r + 4;
    Picture::over(c, rgb(0xFFE08A, coverage(-star)));
    float shine = std::clamp(1 - std::hypot(x - 44, y - 40) / 30, 0.0f, 1.0f);
    Picture::over(c, rgb(0xFFFFFF, shine * 0.35f * coverage(r - 54)));
    return c;
  });
  return panel.save(folder + "/ui_panel.png") && button.save(folder + "/ui_button.png") &&
         hand.save(folder + "/ui_hand.png") && coin.save(folder + "/ui_coin.png");
}

}  // namespace

bool write_textures(const std::string& folder) {
  std::filesystem::create_directories(folder + "/balls");
  const std::pair<const char*, Skin> skins[] = {
      {"01Classic", classic}, {"02Candy", candy},      {"03Ocean", ocean}, {"04Lime", lime},
      {"05Sunset", sunset},   {"06Galaxy", galaxy},    {"07Zebra", zebra}, {"08Lava", lava},
      {"09Melon", melon},     {"10Football", football}};
  for (const auto& [name, skin] : skins)
    if (!write_ball(folder, name, skin)) return false;
  return write_path_textures(folder) && write_splats(folder) && write_particle(folder) &&
         write_interface(folder);
}

}  // namespace assetgen
