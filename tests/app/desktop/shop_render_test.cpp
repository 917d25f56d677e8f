// The shop's live ball pictures, drawn by the real renderer: each camera films its skin while
// the shop shows it, and costs nothing while nobody looks.

#include <gtest/gtest.h>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "profile/game_settings.h"
#include "shop/ball_shop.h"
#include "shop/shop_item.h"
#include "support/desktop/render_fixture.h"

namespace testing_support {
namespace {

class ShopRenderTest : public RenderTest {
 protected:
  const engine::gl::DrawStats& stats() const { return renderer().last_frame(); }
};

TEST_F(ShopRenderTest, TheOpenShopShowsEveryBallTurningInItsOwnPicture) {
  app::register_game_scenes(world);
  world.load_scene(app::kMenuScene);
  render(2);
  EXPECT_EQ(stats().texture_cameras, 0) << "the shop is closed";

  BallShop::ballShop()->Open();
  render(2);
  const auto& textures = GameSettings::gameSettings->BallTextures();
  EXPECT_EQ(stats().texture_cameras, static_cast<int>(textures.size()));
  engine::Transform& view = *BallShop::ballShop()->background->transform().find("Items View");
  const engine::Transform& items = *view.find("Items");
  auto& scroll = *view.game_object().get_component<engine::ScrollRect>();
  engine::Transform& studio = *GameSettings::gameSettings->transform().find("Ball Studio");
  const auto show_balls = [&](bool shown) {
    for (engine::Transform* part : studio.children())
      if (part->game_object().get_component<engine::MeshRenderer>())
        part->game_object().set_active(shown);
  };
  for (int k = 0; k < items.child_count(); ++k) {
    const auto& item = *items.child(k).game_object().get_component<ShopItem>();
    SCOPED_TRACE(item.game_object().name());
    // The list scrolls each row up into view.
    scroll.set_scroll_offset(item.transform().sibling_index() / 2 * 268.0f);
    render(2);
    const engine::Rect r =
        item.ballImage->game_object().get_component<engine::RectTransform>()->screen_rect();
    ASSERT_TRUE(view.game_object().get_component<engine::RectTransform>()->screen_rect().contains(
        r.center()));
    const Frame first = draw();
    render(20);
    const Frame later = draw();
    // The same picture with the balls taken out of the studio.
    show_balls(false);
    const Frame empty = draw();
    show_balls(true);
    // The ball fills the middle of its picture; round it the item's own button shows through,
    // not a square of the studio's backdrop.
    const float mid = r.center().y;
    const auto beside_ball = first.at(engine::Vec2(r.min.x + 2, mid));
    const auto button = first.at(engine::Vec2(r.min.x - 6, mid));
    EXPECT_LT(Frame::distance(beside_ball, button), 12);
    EXPECT_GT(Frame::distance(button, {26, 28, 41, 255}), 12) << "the buttons are not the backdrop";
    const engine::Rect middle{r.min + r.size() * 0.3f, r.min + r.size() * 0.7f};
    const float area = middle.size().x * middle.size().y;
    EXPECT_GT(first.changed_in(empty, middle, 8), area * 0.9f);
    // And it turns: a third of a second later parts of it have moved (a still picture changes
    // no pixel; the smooth Sunset ball changes few by much).
    EXPECT_GT(later.changed_in(first, r, 12), 20);
  }

  BallShop::ballShop()->Close();
  render();
  EXPECT_EQ(stats().texture_cameras, 0);
}

// The menu's shop button shows the ball in use, turning, on the button's own gold.
TEST_F(ShopRenderTest, TheMenusShopButtonShowsTheBallInUseOnItsGold) {
  store.set_int("GDPR", 1);
  store.set_string("Username", "Player,AMAAmVwK3Ag=");
  store.set_int("CurrentBall", 1);
  app::register_game_scenes(world);
  world.load_scene(app::kMenuScene);
  render(90);  // past the title and the buttons' pop-in
  engine::GameObject* button = world.find("Shop Button");
  ASSERT_NE(button, nullptr);
  const engine::Rect b = button->get_component<engine::RectTransform>()->screen_rect();
  const engine::Rect r = button->transform()
                             .find("Ball Picture")
                             ->game_object()
                             .get_component<engine::RectTransform>()
                             ->screen_rect();
  const Frame first = draw();
  render(20);
  const Frame later = draw();
  // Beside the ball and round it the button's gold, not a square of the studio's backdrop.
  const auto gold = first.at(engine::Vec2(b.center().x, b.max.y - 8));
  EXPECT_GT(gold.r, 180);
  const float mid = r.center().y;
  EXPECT_LT(Frame::distance(first.at(engine::Vec2(r.min.x + 1, mid)), gold), 30);
  EXPECT_LT(Frame::distance(first.at(engine::Vec2(r.max.x - 1, mid)), gold), 30);
  // The ball fills its middle, and turns.
  EXPECT_GT(Frame::distance(first.at(r.center()), gold), 30);
  EXPECT_GT(later.changed_in(first, r, 12), 20);
}

TEST_F(ShopRenderTest, ALevelFrameCostsNothingForTheStudio) {
  MainMenu::LevelNumber(0);
  app::start_game(world);
  render(3);
  const engine::gl::DrawStats with_studio = stats();
  EXPECT_EQ(with_studio.texture_cameras, 0);
  engine::Transform* studio = GameSettings::gameSettings->transform().find("Ball Studio");
  ASSERT_TRUE(studio);
  studio->game_object().set_active(false);
  render();
  EXPECT_EQ(stats().draw_calls, with_studio.draw_calls);
  EXPECT_EQ(stats().instances, with_studio.instances);
}

}  // namespace
}  // namespace testing_support
