// The level drawn in windows of other shapes than a phone's: the whole portrait play area shows,
// centred, and the pointer lands where the player sees things.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "platform/render/camera.h"
#include "platform/sdl/event_pump.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_settings.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

class WindowShapeRenderTest : public RenderTest,
                              public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    use_window(GetParam().first, GetParam().second);
    MainMenu::LevelNumber(0);
    app::start_game(world);
    step(2);
  }

  Vec2 on_screen(const Vec3& p) const {
    return Vec2(engine::Camera::main(const_cast<engine::World&>(world))->world_to_screen(p));
  }
  static Rect rect_of(const engine::Component& c) {
    return c.game_object().get_component<engine::RectTransform>()->screen_rect();
  }
  // Where a label's ink is: the box of the pixels that change when its text goes.
  Rect ink_of(engine::Text& label) {
    const Frame with = draw();
    const std::string text = label.text;
    label.text = "";
    const Frame without = draw();
    label.text = text;
    Rect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x)
        if (Frame::distance(with.at(x, y), without.at(x, y)) > 60) {
          box.min = glm::min(box.min, Vec2(x, y));
          box.max = glm::max(box.max, Vec2(x, y));
        }
    return box;
  }
};

TEST_P(WindowShapeRenderTest, TheWholePlayAreaShowsCentredWithItsInterfaceInPlace) {
  const auto [window_width, window_height] = GetParam();
  const Frame frame = render(3);
  const engine::PlayArea& area = frame.area;
  const float aspect = static_cast<float>(area.width) / static_cast<float>(area.height);
  EXPECT_GE(aspect, 9.0f / 16.0f - 0.005f);
  EXPECT_LE(aspect, 3.0f / 5.0f + 0.005f);
  EXPECT_TRUE(area.width == window_width || area.height == window_height);
  if (area.x > 0) {  // the game's backdrop goes on in the bars beside it, with no seam
    for (int y : {2, window_height / 2, window_height - 3}) {
      const Frame::Pixel inside = frame.at(2, y);
      EXPECT_GT(Frame::distance(inside, {0, 0, 0, 255}), 10) << y;
      for (int x : {area.x / 2, window_width - area.x / 2, area.x - 2})
        EXPECT_LT(Frame::distance(frame.window_at(x, y), inside), 12) << x << " " << y;
    }
  }

  // The corners of the floor inside the walls are on screen: the arena is whole.
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.75f, 1.05f})
      EXPECT_TRUE(frame.contains(on_screen({x, 0, z}))) << x << " " << z;

  // The ball is drawn where the camera puts it.
  BallMovement& ball = *BallMovement::instance;
  const Vec2 at = on_screen(ball.transform().position());
  const float radius = on_screen(ball.transform().position() + Vec3(0.05f, 0, 0)).x - at.x;
  ASSERT_GT(radius, 2);
  EXPECT_GT(Frame::distance(frame.at(at), frame.at(at + Vec2(3 * radius, 0))), 30);

  // The shot count reads just under the ball, leaving the ball clear.
  UIPanels& hud = *UIPanels::instance;
  const Rect shots = ink_of(*hud.BallsCountInPlaceBall);
  EXPECT_LT(shots.max.y, at.y - radius * 0.5f);
  EXPECT_GT(shots.max.y, at.y - radius * 4);
  EXPECT_NEAR(shots.center().x, at.x, radius * 1.5f);

  // The hand hint sweeps over the floor above the ball, not over the near wall.
  EXPECT_GT(rect_of(*hud.hand).center().y, at.y + radius);

  // The level-complete card sits below the title, inside the screen, not filling its height.
  hud.LevelComplete();
  render(90);
  const Rect card = hud.levelCompletePanel->transform()
                        .child(0)
                        .game_object()
                        .get_component<engine::RectTransform>()
                        ->screen_rect();
  const Rect title = ink_of(*hud.levelNumberText);
  EXPECT_LT(card.max.y, title.min.y);
  EXPECT_LT(card.size().y, area.height * 0.6f);
  EXPECT_GE(card.min.y, 0);
  EXPECT_LE(card.max.x - card.min.x, static_cast<float>(area.width));
}

TEST_P(WindowShapeRenderTest, APointerOnWhatThePlayerSeesLandsOnIt) {
  step_seconds(1.2f);  // the settings object has shown its gear
  const Frame frame = draw();
  GameSettings& settings = *GameSettings::gameSettings;
  const Rect gear = rect_of(*settings.foldOut()
                                 .settingsParentRect->transform()
                                 .child(0)
                                 .game_object()
                                 .get_component<engine::RectTransform>());
  const Vec2 window_point = frame.area.to_window(gear.center());
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = SDL_BUTTON_LEFT;
  event.button.x = static_cast<int>(window_point.x);
  event.button.y = static_cast<int>(frame.window_height - window_point.y);
  engine::sdl::EventPump pump(*window_);
  pump.handle(world, event);
  EXPECT_NEAR(world.input().pointer_position().x, gear.center().x, 1.5f);
  EXPECT_NEAR(world.input().pointer_position().y, gear.center().y, 1.5f);
  EXPECT_TRUE(GameSettings::PointerOverUI());
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShapeRenderTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{1000, 1000},
                                           std::pair{540, 960}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace testing_support
