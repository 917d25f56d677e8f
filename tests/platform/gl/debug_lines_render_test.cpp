// The development views: debug lines drawn over the scene only while they are shown.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Vec3;

class DebugLinesRenderTest : public RenderTest {};

TEST_F(DebugLinesRenderTest, ARayIsDrawnOverTheWallItHitsOnlyWhileTheViewsAreShown) {
  auto& eye = object("Camera");
  eye.transform().set_position({0, 0, -5});
  eye.transform().look_at({0, 0, 0});
  eye.add_component<engine::Camera>().background = {0, 0, 0, 1};
  // A grey wall in front of the ray: the ray must show through it.
  auto& wall = object("Wall");
  wall.transform().set_position({0, 0, -1});
  wall.transform().set_local_scale({4, 4, 0.1f});
  wall.add_component<engine::MeshRenderer>(engine::MeshShape::Box,
                                           engine::make_material("Wall", {0.5f, 0.5f, 0.5f, 1}));

  world.debug_lines().ray({-1, 0, 0}, {2, 0, 0}, {1, 0, 0, 1});
  // The reddest pixel of a short column across the middle of the screen.
  auto reddest = [&](const Frame& f) {
    int best = -255;
    for (int dy = -4; dy <= 4; ++dy) {
      const Frame::Pixel p = f.at(world.screen().width / 2, world.screen().height / 2 + dy);
      best = std::max(best, p.r - p.g);
    }
    return best;
  };
  EXPECT_LT(reddest(draw()), 30);
  world.debug_lines().shown = true;
  EXPECT_GT(reddest(draw()), 120);
}

}  // namespace
}  // namespace testing_support
