/*
 * Checks the shortcut buttons and the prompt that asks for a rating. A shortcut click travels from
 * the pointer handlers of ClickAnimation to CorvaroButton::OnClick, which picks an action by type,
 * and the click sound follows if that succeeds. The rating prompt listens to UIPanels::RateCounter
 * and opens on each fifth outcome. Its count is static, so it outlives a single prompt object.
 */
#include <stdexcept>
#include <string>

#include "flow/click_animation.h"
#include "flow/corvaro_button.h"
#include "flow/rate_canvas.h"
#include "flow_world.h"
#include "leaderboard/panel_username.h"
#include "shop/ball_shop.h"

namespace {

using flow_testing::FlowWorldTest;
using Type = CorvaroButton::ButtonType;

// Gives the settings object a click sound and a shop whose background starts hidden, so that a
// shop click has a visible effect.
class ShortcutTest : public FlowWorldTest {
 protected:
  ShortcutTest() {
    GameSettings& settings = *GameSettings::gameSettings;
    settings.soundsManager->clickSound = flow_testing::Clip("click");
    auto& shop = object("Shop", &settings.transform()).add_component<BallShop>();
    shop.background = object("Shop Background", &shop.transform());
    shop.background->set_active(false);
    settings.ballShop = shop;
  }

  // A shortcut button of `type` under `parent`, clicked the way the event system clicks it.
  CorvaroButton& Button(Type type, engine::Transform* parent = nullptr) {
    auto& o = object("Shortcut", parent);
    auto& click = o.add_component<ClickAnimation>();
    auto& button = o.add_component<CorvaroButton>();
    button.type = type;
    button.clickAnimation = click;
    return button;
  }
  void Click(CorvaroButton& button) {
    step();  // its first frame hands OnClick to the ClickAnimation
    button.clickAnimation->on_pointer_down();
    button.clickAnimation->on_pointer_click();
  }
};

// Played() is cumulative: 1 after the first click and 3 after the third show that each click
// sounded once.
TEST_F(ShortcutTest, EachTypeRunsItsActionThenTheClickSound) {
  Click(Button(Type::Leaderboard));  // no scores read yet: the screen says so
  EXPECT_EQ(toastText->text, LeaderboardCanvas::LoadingMessage);
  EXPECT_EQ(Played("click"), 1);

  Click(Button(Type::Shop));
  EXPECT_TRUE(GameSettings::gameSettings->ballShop->background->active_self());

  Click(Button(Type::Rate));
  ASSERT_EQ(device.opened_urls.size(), 1u);
  EXPECT_EQ(device.opened_urls[0], "market://details?id=com.ricochetpaint.game");
  EXPECT_EQ(Played("click"), 3);
}

// StartLevel comes first so that game music is playing and the change to the menu clip can be
// seen.
TEST_F(ShortcutTest, MainMenuSwitchesToTheMenuMusicThenLoadsTheMenu) {
  StartLevel();
  ASSERT_TRUE(GameMusicPlaying());
  Click(Button(Type::MainMenu));
  EXPECT_EQ(music->clip->name, "menu music");
  EXPECT_EQ(world.active_scene_index(), 0);
}

// The index is the button's zero-based place under its parent, so the third of three gives 2. The
// click also leaves the panel in the static panelUsername.
TEST_F(ShortcutTest, ACountryButtonSelectsItsPlaceInTheList) {
  auto& panel = object("Username Panel").add_component<PanelUsername>();
  auto& list = object("List");
  Button(Type::Country, &list.transform());
  Button(Type::Country, &list.transform());
  CorvaroButton& third = Button(Type::Country, &list.transform());
  Click(third);
  EXPECT_EQ(panel.countryIndex, 2);
  EXPECT_EQ(CorvaroButton::panelUsername.get(), &panel);
}

// The direct call lets the exception reach the test and logs nothing. ClickAnimation catches the
// same exception, logs it once and skips the sound. Scene index -1 shows that no scene was loaded.
TEST_F(ShortcutTest, ATypeOutsideTheEnumerationFailsTheClick) {
  CorvaroButton& button = Button(static_cast<Type>(5));
  EXPECT_THROW(button.OnClick(), std::out_of_range);
  Click(button);  // through the ClickAnimation: logged, nothing else happens
  EXPECT_EQ(errors_containing("no such button type 5"), 1);
  EXPECT_EQ(Played("click"), 0);
  EXPECT_EQ(world.active_scene_index(), -1);
}

class RateCanvasTest : public FlowWorldTest {
 protected:
  RateCanvasTest() {
    auto& o = object("Rate");
    rate = &o.add_component<RateCanvas>();
    rate->panel = object("Prompt", &o.transform());
    rate->panel->set_active(false);
  }
  // Raises the event once per outcome, because the prompt counts the events.
  void Outcomes(int count) {
    for (int i = 0; i < count; ++i) UIPanels::RateCounter.raise(1);
  }
  bool Prompt() const { return rate->panel->active_self(); }
  // Belongs to the world's object, so it must not be used once that object has been removed.
  RateCanvas* rate = nullptr;
};

// Opening sets the count back to 0, while Cancel leaves it alone: 2 outcomes before the cancel, 2
// after it and 1 more make the next five.
TEST_F(RateCanvasTest, OpensOnEveryFifthOutcome) {
  Outcomes(4);
  EXPECT_FALSE(Prompt());
  EXPECT_EQ(RateCanvas::value, 4);
  Outcomes(1);
  EXPECT_TRUE(Prompt());
  EXPECT_EQ(RateCanvas::value, 0);
  EXPECT_EQ(infos_containing("1, 5"), 1);

  Outcomes(2);  // counted while the prompt is up; it stays
  EXPECT_TRUE(Prompt());
  rate->Cancel();
  EXPECT_FALSE(Prompt());
  Outcomes(2);
  EXPECT_FALSE(Prompt());
  Outcomes(1);  // the tenth
  EXPECT_TRUE(Prompt());
}

// Rate() deactivates the whole object, not just the prompt, so the ten outcomes raised next are
// not counted and the value stays 0.
TEST_F(RateCanvasTest, RateOpensTheStorePageAndStopsTheCounting) {
  Outcomes(5);
  rate->Rate();
  EXPECT_EQ(device.opened_urls,
            std::vector<std::string>{"market://details?id=com.ricochetpaint.game"});
  EXPECT_FALSE(rate->game_object().active_self());
  Outcomes(10);
  EXPECT_EQ(RateCanvas::value, 0);
  // Enabled again (a later level's prompt), it counts on from where the count stands.
  rate->game_object().set_active(true);
  Outcomes(4);
  EXPECT_EQ(RateCanvas::value, 4);
}

// 3 outcomes reach the first prompt and 2 the next. The second opens because 3 + 2 = 5, though it
// saw only two itself.
TEST_F(RateCanvasTest, TheCountCarriesOverToTheNextLevelsPrompt) {
  Outcomes(3);
  world.remove(rate->game_object());
  step();
  auto& next = object("Next Rate").add_component<RateCanvas>();
  next.panel = object("Next Prompt", &next.transform());
  next.panel->set_active(false);
  Outcomes(2);
  EXPECT_TRUE(next.panel->active_self());
}

}  // namespace
