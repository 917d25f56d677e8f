// Ray casts from several threads at once against a world where nothing moves (the level
// solver's sweep): every thread sees exactly what casts one after another see.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "physics_test_util.h"

namespace {

using namespace physics_test;

struct Cast {
  bool hit = false;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  const engine::Collider* collider = nullptr;
  bool operator==(const Cast&) const = default;
};

// A walled arena with turned boxes, cylinders and spheres in it, a third of them on layer 1.
void build_arena(World& world) {
  make_box(world, "left wall", {-3, 0, 0}, {0.2f, 1, 8});
  make_box(world, "right wall", {3, 0, 0}, {0.2f, 1, 8});
  make_box(world, "top wall", {0, 0, 4}, {6, 1, 0.2f});
  make_box(world, "bottom wall", {0, 0, -4}, {6, 1, 0.2f});
  unsigned seed = 12345;
  auto next = [&seed] {  // a fixed pseudo-random sequence in [0, 1)
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
  };
  for (int i = 0; i < 36; ++i) {
    const Vec3 at{-2.5f + 5 * next(), 0, -3 + 6.5f * next()};
    const int layer = i % 3 == 0 ? 1 : 0;
    const std::string name = "piece " + std::to_string(i);
    if (i % 3 == 0)
      make_box(world, name, at, {0.2f, 0.2f, 0.1f + 0.2f * next()}, 90 * next(), layer);
    if (i % 3 == 1) make_cylinder(world, name, at, 0.05f + 0.1f * next(), 0.2f, layer);
    if (i % 3 == 2) make_sphere(world, name, at, 0.05f + 0.1f * next(), layer);
  }
}

// A path of up to eight casts from near the bottom wall, each from the last hit and mirrored
// about its surface (casts that start on a surface and pass edges and corners), half of the
// paths seeing layer 0 only.
std::vector<Cast> trace(engine::Physics& physics, int path) {
  const float heading = -80 + 160 * path / 400.0f;
  Vec3 origin{0.01f * (path % 7), 0, -3.5f};
  Vec3 direction{std::sin(glm::radians(heading)), 0, std::cos(glm::radians(heading))};
  const engine::LayerMask mask = path % 2 ? engine::kAllLayers : engine::Layers::bit(0);
  std::vector<Cast> casts;
  for (int i = 0; i < 8; ++i) {
    const auto hit = physics.raycast(origin, direction, engine::Physics::kRayReach, mask);
    if (!hit) break;
    casts.push_back({true, hit->point, hit->normal, hit->distance, hit->collider});
    origin = hit->point;
    direction = reflect(direction, hit->normal);
  }
  return casts;
}

TEST(RaycastThreads, CastsAtOnceSeeWhatCastsOneAfterAnotherSee) {
  World world;
  build_arena(world);
  constexpr int kPaths = 400, kThreads = 6;
  std::vector<std::vector<Cast>> serial;
  for (int p = 0; p < kPaths; ++p) serial.push_back(trace(world.physics(), p));

  std::vector<std::vector<std::vector<Cast>>> seen(kThreads,
                                                   std::vector<std::vector<Cast>>(kPaths));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread in its own order, so that different threads cast different rays at once.
      for (int k = 0; k < kPaths; ++k) {
        const int p = (k + t * kPaths / kThreads) % kPaths;
        seen[t][p] = trace(world.physics(), p);
      }
    });
  for (std::thread& thread : threads) thread.join();

  size_t casts = 0;
  for (const auto& path : serial) casts += path.size();
  EXPECT_GT(casts, 3u * kPaths);  // paths bounce: the arena is closed
  for (int t = 0; t < kThreads; ++t)
    for (int p = 0; p < kPaths; ++p)
      ASSERT_EQ(seen[t][p], serial[p]) << "thread " << t << ", path " << p;
}

}  // namespace
