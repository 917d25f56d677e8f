// Cameras: pictures drawn into textures, post-processing from the global volume, and the
// cost of a full level in draw calls.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "platform/core/layers.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/volume.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Vec2;
using engine::Vec3;

class CameraRenderTest : public RenderTest {
 protected:
  engine::Camera& camera(const std::string& name, Vec3 position, Vec3 look_at) {
    auto& o = object(name);
    o.transform().set_position(position);
    o.transform().look_at(look_at);
    auto& c = o.add_component<engine::Camera>();
    c.background = {0.1f, 0.1f, 0.1f, 1};
    return c;
  }
  engine::MeshRenderer& ball(Vec3 position, engine::Color color) {
    auto& o = object("Ball");
    o.transform().set_position(position);
    return o.add_component<engine::MeshRenderer>(engine::MeshShape::Sphere,
                                                 engine::make_material("Paint", color));
  }
};

TEST_F(CameraRenderTest, ACameraWithATargetTextureFeedsARawImageTheRightWayUp) {
  // A red ball above a green one, seen by a camera that draws into a texture.
  ball({0, 0.6f, 10}, {1, 0, 0, 1});
  ball({0, -0.6f, 10}, {0, 1, 0, 1});
  auto picture = std::make_shared<engine::Texture>();
  picture->name = "Ball Picture";
  picture->width = picture->height = 128;
  picture->render_target = true;
  camera("Shop Camera", {0, 0, 7}, {0, 0, 10}).target_texture = picture;

  auto& canvas = object("Canvas");
  canvas.add_component<engine::Canvas>();
  canvas.add_component<engine::RectTransform>().stretch();
  auto& shown = object("Picture", &canvas.transform());
  auto& rect = shown.add_component<engine::RectTransform>();
  rect.size_delta = {600, 600};
  shown.add_component<engine::RawImage>().texture = picture;

  Frame f = render();
  const engine::Rect r = rect.screen_rect();
  auto top = f.at(Vec2(r.center().x, r.min.y + r.size().y * 0.68f));
  auto bottom = f.at(Vec2(r.center().x, r.min.y + r.size().y * 0.32f));
  EXPECT_GT(top.r, 120);
  EXPECT_LT(top.g, 80);
  EXPECT_GT(bottom.g, 120);
  EXPECT_LT(bottom.r, 80);
  // Outside the picture there is no camera on the screen: the empty dark clear.
  EXPECT_LT(f.at(Vec2(10, 10)).r, 30);
}

// A picture is drawn only in frames where something shows it, and sees only its layers.
TEST_F(CameraRenderTest, ATextureCameraDrawsOnlyWhileShownAndOnlyItsLayers) {
  const int studio = 13;
  ball({0, 0, 10}, {1, 0, 0, 1}).game_object().set_layer(studio);
  ball({0, 0, 9}, {0, 1, 0, 1});  // in front of it, on the default layer
  auto picture = std::make_shared<engine::Texture>();
  picture->width = picture->height = 64;
  auto& filming = camera("Studio Camera", {0, 0, 7}, {0, 0, 10});
  filming.target_texture = picture;
  filming.culling_mask = engine::Layers::bit(studio);
  auto& main = camera("Main Camera", {0, 0, 0}, {0, 0, 1});
  main.culling_mask &= ~engine::Layers::bit(studio);

  auto& canvas = object("Canvas");
  canvas.add_component<engine::Canvas>();
  canvas.add_component<engine::RectTransform>().stretch();
  auto& group = canvas.add_component<engine::CanvasGroup>();
  auto& shown = object("Picture", &canvas.transform());
  auto& rect = shown.add_component<engine::RectTransform>();
  rect.size_delta = {400, 400};
  auto& raw = shown.add_component<engine::RawImage>();
  raw.texture = picture;

  struct Case {
    const char* what;
    bool active;
    float alpha;
    engine::Vec2 position;
    int cameras;
  };
  const Case cases[] = {{"shown", true, 1, {0, 0}, 1},
                        {"hidden", false, 1, {0, 0}, 0},
                        {"shown again (its buffers made anew)", true, 1, {0, 0}, 1},
                        {"faded out", true, 0, {0, 0}, 0},
                        {"off the screen", true, 1, {5000, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.set_active(c.active);
    group.alpha = c.alpha;
    rect.anchored_position = c.position;
    const Frame f = render();
    EXPECT_EQ(renderer().last_frame().texture_cameras, c.cameras);
    if (c.cameras == 1) {
      // The studio camera sees its red ball through the green one; the main camera only green.
      const auto middle = f.at(rect.screen_rect().center());
      EXPECT_GT(middle.r, 120);
      EXPECT_LT(middle.g, 80);
    }
  }
  const int with_picture_hidden = renderer().last_frame().draw_calls;
  filming.game_object().set_active(false);
  render();
  EXPECT_EQ(renderer().last_frame().draw_calls, with_picture_hidden);
}

TEST_F(CameraRenderTest, TheGlobalVolumeGradesAndVignettesTheMainCamera) {
  auto& main = camera("Main Camera", {0, 0, 0}, {0, 0, 1});
  main.game_object().set_tag("MainCamera");
  main.background = {0.6f, 0.2f, 0.2f, 1};
  ball({0, 0, 3}, {1, 0.1f, 0.1f, 1});
  const Vec2 centre{270, 480};
  const Frame plain = render();

  auto profile = std::make_shared<engine::PostProcessProfile>();
  profile->saturation = -1;  // no colour left
  profile->vignette_intensity = 0.8f;
  object("Global Volume").add_component<engine::Volume>(profile, true);
  EXPECT_EQ(Frame::distance(render().at(centre), plain.at(centre)), 0)
      << "a camera without post-processing ignores the volume";

  main.post_processing = true;
  const Frame graded = render();
  const auto c = graded.at(centre);
  EXPECT_LE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 3) << "still coloured";
  // The corners are darker than the middle of the same background.
  const auto corner = graded.at(Vec2(3, 3)), edge = graded.at(Vec2(270, 100));
  EXPECT_LT(corner.r, edge.r - 10);
}

TEST_F(CameraRenderTest, FxaaSmoothsTheSilhouetteAndLeavesFlatAreasAsTheyAre) {
  auto& main = camera("Main Camera", {0, 0, 0}, {0, 0, 1});
  ball({0.2f, 0.1f, 3}, {1, 1, 1, 1});
  render();
  const Frame sharp = draw();
  main.anti_aliasing = engine::AntiAliasing::FastApproximate;
  const Frame smooth = draw();

  int smoothed = 0, flat_changed = 0, out_of_range = 0;
  for (int y = 1; y + 1 < sharp.height; ++y)
    for (int x = 1; x + 1 < sharp.width; ++x) {
      const auto p = sharp.at(x, y), q = smooth.at(x, y);
      int lo = 255, hi = 0, spread = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const auto n = sharp.at(x + dx, y + dy);
          spread = std::max(spread, Frame::distance(n, p));
          lo = std::min(lo, n.g);
          hi = std::max(hi, n.g);
        }
      if (Frame::distance(p, q) <= 1) continue;
      if (spread <= 1)
        ++flat_changed;
      else
        ++smoothed;
      // Along a step the blend stays between its two sides.
      if (q.g < lo - 2 || q.g > hi + 2) ++out_of_range;
    }
  EXPECT_EQ(flat_changed, 0);
  EXPECT_GT(smoothed, 100) << "the ball's outline is blended with the background";
  EXPECT_EQ(out_of_range, 0);
}

// The gradient behind the scene is kept from frame to frame: a new background colour must show
// at once, in every case from plain to post-processed, and the old one must come back as it was.
TEST_F(CameraRenderTest, TheBackdropFollowsTheCameraBackgroundFromFrameToFrame) {
  auto& main = camera("Main Camera", {0, 0, 0}, {0, 0, 1});
  ball({0, 0, 3}, {1, 1, 1, 1});
  const Vec2 sky{270, 60};
  for (const bool post : {false, true}) {
    SCOPED_TRACE(post ? "post-processed" : "plain");
    main.post_processing = post;
    main.anti_aliasing = post ? engine::AntiAliasing::FastApproximate : engine::AntiAliasing::None;
    main.background = {0.1f, 0.1f, 0.5f, 1};
    const auto blue = render().at(sky);
    main.background = {0.5f, 0.1f, 0.1f, 1};
    const auto red = render().at(sky);
    EXPECT_GT(red.r, blue.r + 40);
    EXPECT_LT(red.b + 40, blue.b);
    main.background = {0.1f, 0.1f, 0.5f, 1};
    EXPECT_EQ(Frame::distance(render().at(sky), blue), 0);
  }
}

TEST_F(CameraRenderTest, AFullLevelWithItsInterfaceTakesFewDrawCalls) {
  MainMenu::LevelNumber(0);
  app::start_game(world);
  render(5);
  const engine::gl::DrawStats& stats = renderer().last_frame();
  EXPECT_LT(stats.draw_calls, 40);
  // Batching: the scene's meshes go out several to a call, and the interface's quads too.
  EXPECT_EQ(stats.post_draw_calls, 2) << "FXAA: the flat pass and the edge pass";
  const int scene_calls = stats.draw_calls - stats.ui_draw_calls - stats.post_draw_calls;
  EXPECT_GT(stats.instances, scene_calls * 2);
  EXPECT_GT(stats.ui_quads, stats.ui_draw_calls * 4);
}

}  // namespace
}  // namespace testing_support
