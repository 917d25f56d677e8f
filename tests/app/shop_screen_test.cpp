/*
 * Plays the menu scene's shop through pointer taps and checks what reaches the settings, the store
 * and the next level. The fixture loads the menu and keeps a pointer to its shop; its helpers find
 * an element by name or list position, then press and release on its centre. Each test opens the
 * shop before tapping, and reads coins, panels and the chosen ball after each tap. One test goes
 * on to load a level and checks that the ball chosen in the shop is the one in play there.
 */
#include "app/level/shop_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/ads_manager.h"
#include "app/level/ball_skins.h"
#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "game/ball_movement.h"
#include "game/path_ray_casting.h"
#include "platform/ads/scripted_ad_service.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "profile/game_settings.h"
#include "shop/ball_shop.h"
#include "shop/shop_item.h"
#include "support/world_fixture.h"

namespace {

// Searches depth first: a child is compared by name, then its whole subtree is searched before the
// next sibling. The root itself is never compared, the first match wins when names repeat, and
// null means no match.
const engine::GameObject* FindBelow(const engine::Transform& root, std::string_view name) {
  for (const engine::Transform* child : root.children()) {
    if (child->game_object().name() == name) return &child->game_object();
    if (const engine::GameObject* found = FindBelow(*child, name)) return found;
  }
  return nullptr;
}

// The game's menu scene with its shop, played with the pointer.
class ShopScreenTest : public testing_support::WorldTest {
 protected:
  // The scenes are registered before the menu is loaded by its index, and the shop pointer is
  // taken last, once the menu has run its first frames.
  ShopScreenTest() {
    app::register_game_scenes(world);
    world.load_scene(app::kMenuScene);
    step_seconds(1.1f);  // the settings object's start-up
    shop = BallShop::ballShop();
  }

  // Both lookups are dereferenced unchecked, so a renamed list node crashes the test instead of
  // failing it with a message.
  engine::Transform& Items() const {
    return *shop->background->transform().find("Items View")->find("Items");
  }
  // Presses and releases the pointer on the middle of an element.
  void Tap(const engine::GameObject& element) {
    // The rectangle is read at the moment of the tap, so a list that has moved since the last tap
    // is still hit at its current place. Press and release each get their own frame, so that the
    // interface sees them as two events.
    const engine::Rect r = element.get_component<engine::RectTransform>()->screen_rect();
    press(r.center());
    step();
    release();
    step();
  }
  void TapItem(int index) { Tap(Items().child(index).game_object()); }
  // A failed assertion here leaves only this helper, not the calling test, which goes on without
  // the tap.
  void TapButton(const engine::GameObject& panel, std::string_view name) {
    const engine::GameObject* button = FindBelow(panel.transform(), name);
    ASSERT_TRUE(button) << name;
    Tap(*button);
  }

  BallShop* shop = nullptr;
};

TEST_F(ShopScreenTest, EverySkinHasAnItemACameraAndALiveTextureInShopOrder) {
  ASSERT_TRUE(shop);
  const auto skins = app::ball_skins();
  const GameSettings& settings = *GameSettings::gameSettings;
  // The sizes are asserted before the loop because it indexes both lists with the skins' own
  // index.
  ASSERT_EQ(settings.ballTextures.size(), skins.size());
  ASSERT_EQ(settings.ballCameras.size(), skins.size());
  shop->Open();
  step();
  for (size_t k = 0; k < skins.size(); ++k) {
    SCOPED_TRACE(skins[k].name);
    const engine::TexturePtr& texture = settings.ballTextures[k];
    EXPECT_EQ(texture->name, skins[k].name);
    EXPECT_TRUE(texture->render_target);
    EXPECT_EQ(settings.ballCameras[k]->target_texture, texture);
    auto* item = Items().child(static_cast<int>(k)).game_object().get_component<ShopItem>();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Index(), static_cast<int>(k));
    EXPECT_EQ(item->ballImage->texture, texture);
    // The first two characters of a skin's name are its shop position and are not shown: "03Ocean"
    // appears as "Ocean".
    EXPECT_EQ(item->nameText->text, std::string(skins[k].name.substr(2)));
  }
}

TEST_F(ShopScreenTest, ABallBoughtAndChosenInTheShopFliesInTheNextLevelWithItsPathColour) {
  shop->Open();
  step();
  // With 600 coins the 750 ball is 150 short, which is the number the warning must name, while the
  // 500 ball can be paid for and leaves 100.
  GameSettings::CoinsAmount(600);
  TapItem(3);  // "Lime", 750: too dear
  EXPECT_TRUE(shop->warningPanel->active_self());
  EXPECT_EQ(shop->warningText->text, "You need 150 more coins to unlock Lime BALL.");
  TapButton(*shop->warningPanel, "Close Button");
  EXPECT_FALSE(shop->warningPanel->active_self());

  TapItem(2);  // "Ocean", 500
  EXPECT_EQ(GameSettings::CoinsAmount(), 100);
  // The purchase is stored under the skin's full name, position digits included, so renumbering a
  // skin also changes its key.
  EXPECT_EQ(store.get_int("Status-03Ocean", 0), 1);
  EXPECT_TRUE(shop->unlockedPanel->active_self());
  TapButton(*shop->unlockedPanel, "Continue Button");
  EXPECT_TRUE(shop->background->active_self());
  const engine::GameObject* coins = FindBelow(shop->background->transform(), "Coins Label");
  ASSERT_TRUE(coins);
  EXPECT_EQ(coins->get_component<engine::RichText>()->text, "100");  // as soon as it shows
  TapItem(0);  // back to the free one, then to the bought one again
  EXPECT_EQ(GameSettings::CurrentBallIndex(), 0);
  // The ball is owned by now, so this tap only selects it: the index becomes 2 and the coins stay
  // at 100.
  TapItem(2);
  EXPECT_EQ(GameSettings::CurrentBallIndex(), 2);
  EXPECT_EQ(GameSettings::CoinsAmount(), 100);
  TapButton(*shop->background, "Close Button");
  EXPECT_FALSE(shop->background->active_self());

  world.load_scene(MainMenu::LevelSceneIndex(MainMenu::LevelNumber()));
  step(2);
  BallMovement* ball = BallMovement::instance.get();
  ASSERT_TRUE(ball);
  // The ball's skins are children in shop order, so the child whose position equals the chosen
  // index must be the one active.
  const engine::Transform& skins = ball->ballsContainer->transform();
  for (int k = 0; k < skins.child_count(); ++k)
    EXPECT_EQ(skins.child(k).game_object().active_self(), k == 2) << k;
  EXPECT_EQ(ball->pathScript->pathLine->color(), engine::to_color32(app::ball_skins()[2].path));
  // The studio stays behind with the settings object, out of the level camera's sight.
  const engine::Camera* main = engine::Camera::main(world);
  ASSERT_TRUE(main);
  // A zero result means that the level camera does not draw the layer this studio camera sits on.
  for (const auto& camera : GameSettings::gameSettings->ballCameras)
    EXPECT_EQ(main->culling_mask & engine::Layers::bit(camera->game_object().layer()), 0u);
}

// The warning's free-coins button shows the rewarded video; the coins come when it is watched
// to its end, through the ad service, and only then.
TEST_F(ShopScreenTest, TheWarningsFreeCoinsButtonPaysOnceTheVideoIsWatched) {
  // The cast is to a reference, so a world with another kind of ad service throws here rather than
  // going on with a null pointer.
  auto& service = dynamic_cast<engine::ScriptedAdService&>(world.ads());
  step_seconds(0.5f);  // the placements load
  shop->Open();
  step();
  GameSettings::CoinsAmount(600);
  TapItem(3);  // too dear: the warning
  ASSERT_TRUE(shop->warningPanel->active_self());
  // The outcome is set before the tap, since the video ends within the steps that follow. A
  // skipped video counts as a request but pays nothing, and the warning stays open so that the
  // same button can be tapped again below.
  service.completion = ShowCompletionState::Skipped;
  TapButton(*shop->warningPanel, "Free Coins Button");
  step_seconds(0.2f);
  EXPECT_EQ(service.requests_starting("show Rewarded_Android"), 1);
  EXPECT_EQ(GameSettings::CoinsAmount(), 600);
  EXPECT_TRUE(shop->warningPanel->active_self());

  service.completion = ShowCompletionState::Completed;
  TapButton(*shop->warningPanel, "Free Coins Button");
  step_seconds(0.2f);
  // The count runs on from the skipped video, hence 2. The 100 coins bring the total to 700, still
  // short of 750, yet the warning closes.
  EXPECT_EQ(service.requests_starting("show Rewarded_Android"), 2);
  EXPECT_EQ(GameSettings::CoinsAmount(), 700);
  EXPECT_FALSE(shop->warningPanel->active_self());
}

}  // namespace
