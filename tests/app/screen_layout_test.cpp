// What every screen leaves free while the banner shows: the banner's strip at the bottom and
// the development ad buttons above it cover no control and no text, on each shape the screen
// can take (the play area keeps between 3:5 and 9:16 in any window). The toast moves off the
// controls of whatever panel it is over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/banner_ad.h"
#include "ads/panel_gdpr.h"
#include "app/level/game_scenes.h"
#include "flow/click_animation.h"
#include "flow/main_menu.h"
#include "flow/rate_canvas.h"
#include "flow/toast.h"
#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/panel_username.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/debug_gui.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "profile/game_settings.h"
#include "shop/ball_shop.h"
#include "shop/shop_item.h"
#include "support/world_fixture.h"

namespace {

using engine::Rect;
using engine::Vec2;

bool Overlaps(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f &&
         b.min.y < a.max.y - 0.5f;
}

struct Shape {
  int width, height;
};

class ScreenLayoutTest : public testing_support::WorldTest,
                         public ::testing::WithParamInterface<Shape> {
 protected:
  ScreenLayoutTest() { world.screen() = {GetParam().width, GetParam().height}; }

  // The part of an element's rectangle that its masks let show; empty when clipped away.
  static Rect Visible(const engine::GameObject& object) {
    Rect r = object.get_component<engine::RectTransform>()->screen_rect();
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
      const auto* mask = t->game_object().get_component<engine::RectMask>();
      if (!mask || !mask->enabled()) continue;
      const Rect m = t->game_object().get_component<engine::RectTransform>()->screen_rect();
      r.min = glm::max(r.min, m.min);
      r.max = glm::min(r.max, m.max);
    }
    return r;
  }
  static bool Shows(const Rect& r) { return r.max.x > r.min.x + 1 && r.max.y > r.min.y + 1; }

  // The banner's strip and each development button.
  std::vector<Rect> Reserved() {
    world.debug_gui();  // the buttons of this frame, as a drawn frame asks for them
    std::vector<Rect> out;
    const float h = static_cast<float>(world.screen().height);
    out.push_back(
        {{0, 0}, {static_cast<float>(world.screen().width), h * BannerAd::ReservedShare}});
    for (const char* name : {"Interstitial", "Video"}) {
      engine::GameObject* b = world.debug_overlay().find(name);
      EXPECT_NE(b, nullptr) << name;
      if (b) out.push_back(b->get_component<engine::RectTransform>()->screen_rect());
    }
    return out;
  }

  bool UnderDebugOverlay(const engine::GameObject& object) {
    const engine::GameObject* b = world.debug_overlay().find("Video");
    const engine::Transform* root = b ? b->transform().parent() : nullptr;
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
      if (t == root) return true;
    return false;
  }

  // Every shown control (button, field, list item) and text of the screen lies clear of the
  // banner's strip and the development buttons. A full-screen closer behind a panel is not
  // counted as a control.
  void ExpectClear(const std::string& screen) {
    SCOPED_TRACE(screen);
    ASSERT_TRUE(AdsManager::adsManager && AdsManager::adsManager->banner.shown);
    const std::vector<Rect> reserved = Reserved();
    const float area = static_cast<float>(world.screen().width * world.screen().height);
    int checked = 0;
    auto check = [&](const engine::Component& c, bool text) {
      const engine::GameObject& o = c.game_object();
      if (!c.enabled() || !o.active_in_hierarchy() || UnderDebugOverlay(o)) return;
      if (!o.get_component<engine::RectTransform>()) return;
      if (text && static_cast<const engine::Text&>(c).text.empty()) return;
      const Rect r = Visible(o);
      if (!Shows(r) || (!text && r.size().x * r.size().y > area * 0.5f)) return;
      ++checked;
      for (const Rect& x : reserved)
        EXPECT_FALSE(Overlaps(r, x)) << o.name() << " at (" << r.min.x << ", " << r.min.y << ")-("
                                     << r.max.x << ", " << r.max.y << ")";
    };
    for (auto* c : world.find_components<ClickAnimation>()) check(*c, false);
    for (auto* c : world.find_components<engine::Button>()) check(*c, false);
    for (auto* c : world.find_components<engine::InputField>()) check(*c, false);
    for (auto* c : world.find_components<engine::Text>()) check(*c, true);
    EXPECT_GT(checked, 3);
  }

  void Settle() { step_seconds(1.5f); }  // past the title and any panel's pop-in
};

TEST_P(ScreenLayoutTest, EveryMenuScreenKeepsClearOfTheBannerAndTheAdButtons) {
  app::start_in_menu(world);
  Settle();
  ASSERT_NE(world.find("Consent Panel"), nullptr);
  ExpectClear("consent");
  world.find_component<PanelGDPR>()->SetValue(true);
  Settle();
  ExpectClear("username");
  world.find_component<PanelUsername>()->OpenCloseList();
  Settle();
  ExpectClear("country list");
  world.find_component<PanelUsername>()->OpenCloseList();

  store.set_string("Username", "Player,AMAAmVwK3Ag=");
  MainMenu::mainMenu->CloseUsernamePanel();
  Settle();
  ExpectClear("menu");

  BallShop& shop = *BallShop::ballShop();
  shop.Open();
  Settle();
  ASSERT_TRUE(shop.background->active_in_hierarchy());
  ExpectClear("shop");
  // Every item of the list scrolls into full view above the strip.
  auto* view = shop.background->transform().find("Items View");
  ASSERT_NE(view, nullptr);
  auto& scroll = *view->game_object().get_component<engine::ScrollRect>();
  scroll.set_scroll_offset(scroll.max_offset());
  step();
  ExpectClear("shop scrolled to its end");
  const engine::Transform& items = *view->find("Items");
  const Rect last = Visible(items.child(items.child_count() - 1).game_object());
  EXPECT_NEAR(last.size().y,
              items.child(items.child_count() - 1)
                  .game_object()
                  .get_component<engine::RectTransform>()
                  ->screen_rect()
                  .size()
                  .y,
              1)
      << "the last row shows whole";

  const engine::RawImage& ball = *items.child(3).game_object().get_component<ShopItem>()->ballImage;
  shop.ShowWarning(ball, 750);
  Settle();
  ExpectClear("warning");
  shop.CloseWarning();
  shop.Unlocked(ball);
  Settle();
  ExpectClear("unlocked");
  shop.CloseUnlocked();
  shop.Close();

  LeaderboardCanvas& board = *GameSettings::gameSettings->leaderboard();
  std::vector<LeaderboardEntry> entries;
  for (int i = 0; i < 10; ++i) entries.emplace_back("Name " + std::to_string(i), 1000 - i, i);
  board.Populate(entries);
  board.panel->set_active(true);
  Settle();
  ExpectClear("leaderboard");
}

TEST_P(ScreenLayoutTest, EveryLevelScreenKeepsClearAndTheArenaMovesUpOverTheBanner) {
  MainMenu::LevelNumber(0);
  app::start_game(world);
  Settle();
  ExpectClear("level");
  // The arena's near wall (its outer edge on the floor) shows above the banner's strip.
  const engine::Camera& camera = *engine::Camera::main(world);
  for (float x : {-0.55f, 0.0f, 0.55f})
    EXPECT_GT(camera.world_to_screen({x, 0, -0.8f}).y,
              static_cast<float>(world.screen().height) * BannerAd::ReservedShare)
        << x;
  UIPanels& hud = *UIPanels::instance;
  hud.LevelComplete();
  Settle();
  ASSERT_TRUE(hud.LevelCompleteShowing());
  ExpectClear("level complete");

  MainMenu::LevelNumber(0);
  app::start_game(world);
  Settle();
  BallMovement& ball = *BallMovement::instance;
  ball.numberofBalls = ball.BallInAlevel;  // every shot used
  UIPanels::instance->LevelFailed();
  step_seconds(5);
  ASSERT_TRUE(UIPanels::instance->LevelFailShowing());
  ExpectClear("level failed");
  RateCanvas::value = 0;
  for (int i = 0; i < 5; ++i) UIPanels::RateCounter.raise(1);
  Settle();
  ASSERT_NE(world.find("Rate Panel"), nullptr);
  ExpectClear("rate prompt");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest,
                         ::testing::Values(Shape{540, 960}, Shape{540, 900}, Shape{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

// However the toast was left, it never lies over a control the player must press: not over
// the GREAT of a ball bought while it showed, not over the consent panel's policy link.
void ExpectToastClearOfControls(testing_support::HeadlessWorld& run) {
  engine::GameObject& box = Toast::toast()->text->transform().parent()->game_object();
  ASSERT_TRUE(box.active_in_hierarchy());
  const Rect toast = box.get_component<engine::RectTransform>()->screen_rect();
  int controls = 0;
  auto check = [&](const engine::Component& c) {
    if (!c.game_object().active_in_hierarchy()) return;
    const Rect r = c.game_object().get_component<engine::RectTransform>()->screen_rect();
    if (r.size().x * r.size().y > 540 * 960 * 0.5f) return;  // a closer behind a panel
    ++controls;
    EXPECT_FALSE(Overlaps(toast, r)) << c.game_object().name();
  };
  for (auto* c : run.world.find_components<ClickAnimation>()) check(*c);
  for (auto* c : run.world.find_components<engine::Button>()) check(*c);
  EXPECT_GE(controls, 2);
}

TEST(ToastPlacementTest, AToastMovesOffTheControlsOfThePanelUnderIt) {
  {
    testing_support::HeadlessWorld run;
    run.world.screen() = {540, 960};
    run.store.set_int("GDPR", 1);
    run.store.set_string("Username", "Player,AMAAmVwK3Ag=");
    app::start_in_menu(run.world);
    run.step_seconds(1.5f);
    BallShop& shop = *BallShop::ballShop();
    shop.Open();
    run.step_seconds(0.5f);
    Toast::toast()->Show("CONGRATS! You got 100 free coins.");
    run.step_seconds(0.5f);
    const auto& items = *shop.background->transform().find("Items View")->find("Items");
    shop.Unlocked(*items.child(1).game_object().get_component<ShopItem>()->ballImage);
    run.step_seconds(0.6f);
    SCOPED_TRACE("unlocked");
    ExpectToastClearOfControls(run);
  }
  {
    testing_support::HeadlessWorld run;
    run.world.screen() = {540, 960};
    app::start_in_menu(run.world);
    run.step_seconds(1.5f);
    Toast::toast()->Show("Loading data. Please try again.");
    run.step_seconds(0.5f);
    SCOPED_TRACE("consent");
    ExpectToastClearOfControls(run);
  }
}

}  // namespace
