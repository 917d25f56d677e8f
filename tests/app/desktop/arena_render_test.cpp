// What a player sees of a level, checked on the drawn pixels of the real renderer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object.h"
#include "game/path_ray_casting.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/graphic.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Vec2;
using engine::Vec3;

class ArenaRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MainMenu::LevelNumber(0);
    app::start_game(world);
    step(2);
  }

  Vec2 on_screen(const Vec3& p) const {
    return Vec2(engine::Camera::main(const_cast<engine::World&>(world))->world_to_screen(p));
  }
  // Distance in pixels from a point to the drawn route (the path points on screen).
  float distance_to_route(Vec2 p, const std::vector<Vec3>& route) const {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
      Vec2 a = on_screen(route[i]), b = on_screen(route[i + 1]);
      Vec2 ab = b - a;
      float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
      best = std::min(best, glm::length(p - (a + ab * t)));
    }
    return best;
  }
};

TEST_F(ArenaRenderTest, BallAndEveryTargetAreOnScreenInTheirOwnColours) {
  Frame frame = render(3);
  auto targets = world.find_components<ColorObject>();
  ASSERT_FALSE(targets.empty());
  const auto floor = frame.at(on_screen({0, 0, -0.3f}));
  for (ColorObject* target : targets) {
    Vec2 p = on_screen(target->transform().position());
    ASSERT_TRUE(frame.contains(p)) << target->game_object().name() << " is off screen";
    // The target's face shows its paint, not the floor.
    const engine::Color c =
        target->game_object().get_component<engine::MeshRenderer>()->material()->color;
    auto pixel = frame.at(p);
    EXPECT_GT(Frame::distance(pixel, floor), 40) << target->game_object().name();
    const float hue_match = std::abs(pixel.r / 255.0f - c.r) + std::abs(pixel.g / 255.0f - c.g) +
                            std::abs(pixel.b / 255.0f - c.b);
    EXPECT_LT(hue_match, 0.9f) << target->game_object().name() << " drawn as " << pixel.r << ","
                               << pixel.g << "," << pixel.b;
  }
  ASSERT_TRUE(BallMovement::instance);
  Vec2 ball = on_screen(BallMovement::instance->transform().position());
  ASSERT_TRUE(frame.contains(ball));
  EXPECT_GT(Frame::distance(frame.at(ball), floor), 30) << "the ball is not drawn";
}

TEST_F(ArenaRenderTest, PathLinePixelsFollowThePredictedRoute) {
  step(2);
  Frame before = draw();
  press(viewport_point(0.5f, 0.45f));
  step(1);
  move(viewport_point(0.53f, 0.45f));  // a small turn, so the path bounces off a side wall
  Frame aiming = render(4);
  ASSERT_TRUE(BallMovement::instance && BallMovement::instance->ShowPath());
  auto* path = BallMovement::instance->game_object().get_component<PathRayCasting>();
  const std::vector<Vec3> route = *path->linePositions;
  ASSERT_GE(route.size(), 2u);
  const float width = path->pathLine->width();

  // Along the route the line is drawn: around every sampled point, within one repeat of the
  // dashes (twice the width) along the route, pixels changed from the frame before.
  int samples = 0, drawn = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const Vec2 a = on_screen(route[i]), b = on_screen(route[i + 1]);
    const Vec2 along = glm::normalize(b - a);
    for (float t = 0.1f; t < 0.95f; t += 0.05f) {
      const Vec2 p = glm::mix(a, b, t);
      if (!aiming.contains(p)) continue;
      ++samples;
      bool any = false;
      for (float d = -width; d <= width && !any; d += 2)
        any = Frame::distance(aiming.at(p + along * d), before.at(p + along * d)) > 40;
      drawn += any;
    }
  }
  ASSERT_GT(samples, 10);
  EXPECT_GT(drawn, samples * 9 / 10) << drawn << " of " << samples << " route samples drawn";

  // Away from the route nothing on the floor changed. The floor ahead of the start zone is a
  // trapezoid on screen (straight edges stay straight under perspective). The swipe hint
  // that goes away at the first press is no part of it.
  const engine::Rect hint = UIPanels::instance->hand->screen_rect();
  const Vec2 near_left = on_screen({-0.47f, 0, -0.4f}), near_right = on_screen({0.47f, 0, -0.4f});
  const Vec2 far_left = on_screen({-0.47f, 0, 1.0f}), far_right = on_screen({0.47f, 0, 1.0f});
  int near = 0, far = 0;
  for (int y = static_cast<int>(near_left.y); y < static_cast<int>(far_left.y); y += 2) {
    const float t = (y - near_left.y) / (far_left.y - near_left.y);
    const float x0 = glm::mix(near_left.x, far_left.x, t),
                x1 = glm::mix(near_right.x, far_right.x, t);
    for (int x = static_cast<int>(x0); x < static_cast<int>(x1); x += 2) {
      if (Frame::distance(aiming.at(x, y), before.at(x, y)) <= 40 || hint.contains(Vec2(x, y)))
        continue;
      (distance_to_route(Vec2(x, y), route) <= width ? near : far) += 1;
    }
  }
  EXPECT_GT(near, 200);
  EXPECT_LT(far, near / 50 + 5) << far << " pixels changed away from the route";
}

// The path reads over targets of its own colour: its dashes have a dark rim. Level 26 with the
// Candy ball: a pink path over pink and purple targets.
TEST_F(ArenaRenderTest, ThePathsDarkRimShowsOverTargetsOfItsOwnColour) {
  store.set_int("CurrentBall", 1);  // Candy
  MainMenu::LevelNumber(25);
  app::start_game(world);
  step(3);
  Frame before = draw();
  press(viewport_point(0.5f, 0.45f));
  step(1);
  move(viewport_point(0.47f, 0.45f));
  Frame aiming = render(4);
  ASSERT_TRUE(BallMovement::instance && BallMovement::instance->ShowPath());
  auto* path = BallMovement::instance->game_object().get_component<PathRayCasting>();
  const std::vector<Vec3> route = *path->linePositions;
  ASSERT_GE(route.size(), 2u);
  const float width = path->pathLine->width();
  auto dark = [](Frame::Pixel p) { return std::max({p.r, p.g, p.b}) < 70; };

  // Around each sampled point of the route, within one repeat of the dashes along it, some
  // pixel turned near black; pixels well away from the route did not.
  int samples = 0, rimmed = 0;
  for (size_t i = 0; i + 1 < route.size(); ++i) {
    const Vec2 a = on_screen(route[i]), b = on_screen(route[i + 1]);
    const Vec2 along = glm::normalize(b - a), across{-along.y, along.x};
    for (float t = 0.1f; t < 0.95f; t += 0.05f) {
      const Vec2 p = glm::mix(a, b, t);
      if (!aiming.contains(p)) continue;
      ++samples;
      bool any = false;
      for (float d = -width; d <= width && !any; d += 1)
        for (float c = -width / 2; c <= width / 2 && !any; c += 1) {
          const Vec2 q = p + along * d + across * c;
          any = aiming.contains(q) && dark(aiming.at(q)) && !dark(before.at(q));
        }
      rimmed += any;
    }
  }
  ASSERT_GT(samples, 10);
  EXPECT_GT(rimmed, samples * 9 / 10) << rimmed << " of " << samples << " samples with a rim";
}

TEST_F(ArenaRenderTest, BurstTargetsSplashAndLeavePaintOnTheFloor) {
  // A straight shot up the middle column of targets.
  std::vector<Vec3> column;
  for (ColorObject* target : world.find_components<ColorObject>())
    if (std::abs(target->transform().position().x) < 0.01f)
      column.push_back(target->transform().position());
  ASSERT_GE(column.size(), 2u);
  Frame before = render(2);
  press(viewport_point(0.5f, 0.45f));
  step(2);
  release();
  // The flight, then the burst 2 s after it ends (stepped without drawing, to be quick).
  int frames = 0;
  while (world.find_components<engine::ParticleSystem>().empty() && frames++ < 60 * 8) step(1);
  render(1);
  ASSERT_GT(renderer().particles().count(), 0u) << "no splash after the shot";
  if (std::getenv("RP_TEST_FRAMES"))
    render(5).save(std::string(std::getenv("RP_TEST_FRAMES")) + "/splash.png");
  render(6);
  // Droplets fly, settle and fade; the spills stay.
  Frame after = render(90);
  EXPECT_EQ(renderer().particles().count(), 0u);
  const engine::Color paint = BallMovement::instance->ThisMeshRenderer()->material()->color;
  for (const Vec3& spot : column) {
    const auto pixel = after.at(on_screen({spot.x, 0, spot.z}));
    SCOPED_TRACE(testing::Message()
                 << "spill at z " << spot.z << ": " << pixel.r << "," << pixel.g << "," << pixel.b);
    // The floor there is tinted by the paint: nearer the paint than the bare floor was.
    const auto floor = before.at(on_screen({spot.x + 0.2f, 0, spot.z}));
    auto towards_paint = [&](Frame::Pixel p) {
      return std::abs(p.r / 255.0f - paint.r) + std::abs(p.g / 255.0f - paint.g) +
             std::abs(p.b / 255.0f - paint.b);
    };
    EXPECT_LT(towards_paint(pixel), towards_paint(floor) - 0.2f);
  }
}

// The two ways of drawing the backdrop and the smoothing (a copy and a stencilled edge pass, or
// a triangle behind the opaque objects and one pass with a branch) give the same picture, at
// rest and mid-burst, where the splashes make the most edges.
TEST_F(ArenaRenderTest, BothPassStylesDrawTheSamePicture) {
  using Style = engine::gl::Renderer::PassStyle;
  const Style own = renderer().pass_style();
  struct Restore {
    Style style;
    ~Restore() { renderer().set_pass_style(style); }
  } restore{own};
  auto compare = [&](const char* what) {
    SCOPED_TRACE(what);
    renderer().set_pass_style(Style::Copied);
    const Frame copied = draw();
    renderer().set_pass_style(Style::Drawn);
    const Frame drawn = draw();
    ASSERT_EQ(copied.rgba.size(), drawn.rgba.size());
    int differing = 0, most = 0;
    for (int y = 0; y < copied.window_height; ++y)
      for (int x = 0; x < copied.window_width; ++x) {
        const int d = Frame::distance(copied.window_at(x, y), drawn.window_at(x, y));
        most = std::max(most, d);
        if (d > 1) ++differing;
      }
    EXPECT_EQ(differing, 0) << "the most a channel differs: " << most;
    // Not an empty frame: the backdrop's run from top to bottom shows in both.
    EXPECT_GT(Frame::distance(drawn.at(2, 2), drawn.at(2, drawn.height - 3)), 10);
  };
  render(2);
  compare("at rest");
  press(viewport_point(0.5f, 0.45f));
  step(2);
  release();
  int frames = 0;
  while (world.find_components<engine::ParticleSystem>().empty() && frames++ < 60 * 8) step(1);
  render(4);
  ASSERT_GT(renderer().particles().count(), 0u) << "no splash after the shot";
  compare("mid-burst");
}

TEST_F(ArenaRenderTest, HudTitleAndShotCountAreDrawnInTheirPlaces) {
  ASSERT_TRUE(UIPanels::instance);
  engine::Text* title = UIPanels::instance->levelNumberText.get();
  engine::Text* shots = UIPanels::instance->BallsCountInPlaceBall.get();
  ASSERT_TRUE(title && shots);
  step(3);
  Frame with = draw();
  ASSERT_FALSE(title->text.empty());
  ASSERT_FALSE(shots->text.empty());
  const std::string title_text = title->text, shots_text = shots->text;
  for (engine::Text* label : {title, shots}) {
    SCOPED_TRACE(label->game_object().name());
    const engine::Rect rect =
        label->game_object().get_component<engine::RectTransform>()->screen_rect();
    const std::string saved = label->text;
    label->text = "";
    Frame without = draw();
    label->text = saved;
    const int changed = with.changed_in(without, rect);
    EXPECT_GT(changed, 150) << "\"" << saved << "\" left no ink in its rectangle";
    // And nothing of it spills far outside.
    engine::Rect wide = rect;
    wide.min -= Vec2(60);
    wide.max += Vec2(60);
    const int everywhere = with.changed_in(without, {{0, 0}, {540, 960}});
    EXPECT_GE(with.changed_in(without, wide), everywhere * 9 / 10);
  }
  EXPECT_EQ(title->text, title_text);
  EXPECT_EQ(shots->text, shots_text);
}

TEST_F(ArenaRenderTest, CompletePanelCoversTheArenaWhenOpen) {
  Frame open_arena = render(3);
  UIPanels::instance->LevelComplete();
  Frame panel = render(120);  // long enough for the panel's fade and scale
  ASSERT_TRUE(UIPanels::instance->LevelCompleteShowing());
  // Every target's spot is darkened by the backdrop or hidden under the card.
  for (ColorObject* target : world.find_components<ColorObject>()) {
    Vec2 p = on_screen(target->transform().position());
    EXPECT_GT(Frame::distance(panel.at(p), open_arena.at(p)), 40) << target->game_object().name();
  }
  // The arena as a whole is covered: most of its pixels changed.
  const engine::Rect arena{on_screen({-0.5f, 0, -0.75f}), on_screen({0.5f, 0, 1.05f})};
  const engine::Vec2 size = arena.size();
  EXPECT_GT(panel.changed_in(open_arena, arena, 25), static_cast<int>(size.x * size.y * 0.8f));
}

}  // namespace
}  // namespace testing_support
