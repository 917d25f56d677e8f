/*
 * Plays the ball shop as a player would: a press goes through an item's click component, and the
 * tests then read the coin balance, the stored ownership keys, the ball in use and which panels
 * are active. The fixture builds the scene and steps it once, so a test begins with a refreshed
 * list and the free ball in use. Balances and earlier purchases are set through the settings and
 * the store before a press, since the outcome depends on them. Purchases run as a table of cases;
 * the other tests cover choosing, the congratulation, rewarded videos and the menu's button.
 */
#include "shop/ball_shop.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "flow/toast.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "profile/game_settings.h"
#include "shop/shop_button.h"
#include "shop/shop_item.h"
#include "support/world_fixture.h"

namespace {

using engine::GameObject;

// A settings object with three ball pictures, a shop with its panels and a list of three
// items: "Classic" for nothing, "Candy" for 100 coins and "Ocean" for 300.
class BallShopTest : public testing_support::WorldTest {
 protected:
  // Position ties the lists together: price i belongs to items[i] and to ballTextures[i], so the
  // order here must match the picture names in the constructor.
  static constexpr int kPrices[] = {0, 100, 300};

  // The pictures must be in the settings before the closing step, because the items look theirs up
  // by position on that first refresh. The names matter too: "02Candy" gives the key
  // "Status-02Candy", while the warning text shows only "Candy".
  BallShopTest() {
    auto& settings_object = object("Game Settings");
    settings = &settings_object.add_component<GameSettings>();
    for (const char* name : {"01Classic", "02Candy", "03Ocean"}) {
      auto texture = std::make_shared<engine::Texture>();
      texture->name = name;
      settings->ballTextures.push_back(texture);
    }
    auto& toast_object = object("Toast", &settings_object.transform());
    auto& toast = toast_object.add_component<Toast>();
    auto& box = object("Toast Box", &toast_object.transform());
    toast.canvasGroup = box.add_component<engine::CanvasGroup>();
    toast.text = object("Toast Text", &box.transform()).add_component<engine::Text>();
    settings->toast = toast;

    auto& shop_object = object("Ball Shop", &settings_object.transform());
    shop = &shop_object.add_component<BallShop>();
    settings->ballShop = *shop;
    // Each look gets a sprite object of its own, so comparing a button's sprite tells locked,
    // unlocked and blank apart.
    for (auto* sprite : {&shop->lockedSprite, &shop->unlockedSprite, &shop->blankSprite})
      *sprite = std::make_shared<engine::Sprite>();
    background = &object("Background", &shop_object.transform());
    shop->background = *background;
    shop->warningPanel = panel("Warning", shop_object);
    shop->unlockedPanel = panel("Unlocked", shop_object);
    shop->rays = object("Rays", &shop->unlockedPanel->transform());
    shop->warningImage = shop->warningPanel->add_component<engine::RawImage>();
    shop->warningText = shop->warningPanel->add_component<engine::RichText>();
    shop->unlockedImage = shop->unlockedPanel->add_component<engine::RawImage>();

    auto& list = object("List", &background->transform());
    for (int price : kPrices) items.push_back(&item(list, price));
    step();  // the items' first refresh
  }

  // Panels start hidden, so one found active later was opened by the shop.
  GameObject& panel(const char* name, GameObject& parent) {
    auto& o = object(name, &parent.transform());
    o.set_active(false);
    return o;
  }

  ShopItem& item(GameObject& list, int price) {
    auto& o = object("Item", &list.transform());
    auto& shop_item = o.add_component<ShopItem>();
    shop_item.price = price;
    shop_item.clickAnimation = o.add_component<ClickAnimation>();
    shop_item.buttonImage = o.add_component<engine::Image>();
    shop_item.ballImage = object("Ball", &o.transform()).add_component<engine::RawImage>();
    shop_item.statusText = object("Status", &o.transform()).add_component<engine::RichText>();
    // The label sits inside a holder, and it is the holder that is shown or hidden: Shows and
    // ShowsLocked read the active state of the label's parent.
    auto& price_holder = object("Price", &o.transform());
    shop_item.priceText =
        object("Label", &price_holder.transform()).add_component<engine::RichText>();
    return shop_item;
  }

  void Press(int index) { items[index]->clickAnimation->on_pointer_click(); }
  // True for an owned ball: the status is visible with the given text and the price is hidden.
  // ShowsLocked wants the reverse, so an item showing both or neither fails both checks.
  bool Shows(int index, const char* status, const engine::SpritePtr& look) const {
    const ShopItem& i = *items[index];
    return i.statusText->game_object().active_self() && i.statusText->text == status &&
           !i.priceText->transform().parent()->game_object().active_self() &&
           i.buttonImage->sprite == look;
  }
  bool ShowsLocked(int index) const {
    const ShopItem& i = *items[index];
    return !i.statusText->game_object().active_self() &&
           i.priceText->transform().parent()->game_object().active_self() &&
           i.buttonImage->sprite == shop->LockedSprite();
  }
  // A missing key reads as 0, so this is false for the free ball, which is owned without one.
  bool Owned(const char* texture) const {
    return store.get_int(std::string("Status-") + texture, 0) == 1;
  }

  GameSettings* settings = nullptr;
  BallShop* shop = nullptr;
  GameObject* background = nullptr;
  std::vector<ShopItem*> items;
};

TEST_F(BallShopTest, TheListShowsEachBallsPictureAndWhatTheFreeOneIsAtTheStart) {
  EXPECT_EQ(BallShop::ballShop(), shop);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->ballImage->texture, settings->ballTextures[i]);
  EXPECT_TRUE(Shows(0, "USING", shop->BlankSprite()));
  EXPECT_TRUE(ShowsLocked(1));
  EXPECT_TRUE(ShowsLocked(2));
  EXPECT_FALSE(store.has_key("Status-01Classic"));  // free, owned without a stored key
  // The object's name carries the state: " - x" marks the ball in use, " -" one that is owned but
  // not in use, and a locked ball has the bare picture name.
  EXPECT_EQ(items[0]->game_object().name(), "01Classic - x");
  EXPECT_EQ(items[1]->game_object().name(), "02Candy");
}

// One press and its outcome. With a balance of 1000, item 2 at 300 is bought and leaves 700; with
// 99, item 1 at 100 is refused, the balance stays and the warning names the 1 coin missing.
struct Purchase {
  int balance;
  int item;
  bool bought;
  int balance_after;
  const char* warning;  // when not bought
};

class BallShopPurchaseTest : public BallShopTest, public ::testing::WithParamInterface<Purchase> {};

TEST_P(BallShopPurchaseTest, BuysWithEnoughCoinsAndWarnsOtherwise) {
  const Purchase& p = GetParam();
  GameSettings::CoinsAmount(p.balance);
  Press(p.item);
  const std::string texture = settings->ballTextures[p.item]->name;
  EXPECT_EQ(GameSettings::CoinsAmount(), p.balance_after);
  EXPECT_EQ(Owned(texture.c_str()), p.bought);
  // A purchase also puts the ball in use; a refusal leaves index 0, the free ball.
  EXPECT_EQ(GameSettings::CurrentBallIndex(), p.bought ? p.item : 0);
  EXPECT_EQ(shop->unlockedPanel->active_self(), p.bought);
  // The congratulation replaces the list, while the warning leaves the list active.
  EXPECT_EQ(background->active_self(), !p.bought);
  EXPECT_EQ(shop->warningPanel->active_self(), !p.bought);
  if (p.bought) {
    EXPECT_EQ(shop->unlockedImage->texture, settings->ballTextures[p.item]);
    EXPECT_TRUE(Shows(p.item, "USING", shop->BlankSprite()));
    EXPECT_TRUE(Shows(0, "USE", shop->UnlockedSprite()));
  } else {
    EXPECT_EQ(shop->warningText->text, p.warning);
    EXPECT_EQ(shop->warningImage->texture, settings->ballTextures[p.item]);
    EXPECT_TRUE(ShowsLocked(p.item));
    EXPECT_TRUE(Shows(0, "USING", shop->BlankSprite()));
  }
}

// 100 and 99 coins stand on either side of Candy's price. INT_MIN matters because 300 minus it
// does not fit an int: the balance has to become 0 before the missing amount is worked out.
INSTANTIATE_TEST_SUITE_P(
    BallShop, BallShopPurchaseTest,
    ::testing::Values(Purchase{100, 1, true, 0, ""}, Purchase{1000, 2, true, 700, ""},
                      Purchase{INT_MAX, 2, true, INT_MAX - 300, ""},
                      Purchase{99, 1, false, 99, "You need 1 more coins to unlock Candy BALL."},
                      Purchase{0, 2, false, 0, "You need 300 more coins to unlock Ocean BALL."},
                      // A negative stored balance (an edited or damaged file) reads as 0: it
                      // never buys, and the missing amount is the whole price.
                      Purchase{-50, 1, false, 0, "You need 100 more coins to unlock Candy BALL."},
                      Purchase{INT_MIN, 2, false, 0,
                               "You need 300 more coins to unlock Ocean BALL."}));

TEST_F(BallShopTest, ChoosingAnOwnedBallMovesUsingAndEveryPressRaisesThePurchaseEvent) {
  int raised = 0;
  // The event is static and the callback refers to a local counter, so it must be unsubscribed
  // before the test returns. The checks between are EXPECTs, which let the test run on to that
  // line after a failure.
  const auto token = ShopItem::BallPurchased.subscribe([&raised] { ++raised; });
  // The list was already drawn with Ocean locked. No step follows, so the "USE" seen below comes
  // from the refresh that Press(0) sets off.
  store.set_int("Status-03Ocean", 1);  // bought in an earlier run
  Press(0);                            // the ball in use: nothing changes
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(Shows(0, "USING", shop->BlankSprite()));
  EXPECT_TRUE(Shows(2, "USE", shop->UnlockedSprite()));

  Press(2);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(store.get_int("CurrentBall", -1), 2);
  EXPECT_TRUE(Shows(2, "USING", shop->BlankSprite()));
  EXPECT_TRUE(Shows(0, "USE", shop->UnlockedSprite()));
  EXPECT_FALSE(shop->unlockedPanel->active_self());  // choosing is not buying
  EXPECT_EQ(items[2]->game_object().name(), "03Ocean - x");
  EXPECT_EQ(items[0]->game_object().name(), "01Classic -");
  ShopItem::BallPurchased.unsubscribe(token);
}

TEST_F(BallShopTest, TheCongratulationTurnsItsRaysAndGivesWayToTheUpdatedList) {
  GameSettings::CoinsAmount(150);
  Press(1);
  // Read before any step, as the start of the turn. Adding 360 before fmod copes with an angle
  // that wraps: from 0 to 327 gives 0 - 327 + 360 = 33.
  const float angle = shop->rays->transform().local_euler_angles().z;
  EXPECT_EQ(shop->rays->transform().local_scale().x, 0);
  // At 60 frames a second this is 15 frames and the next wait 18, which makes the 33 below. The
  // scale is about half way here and has reached 1 by the second check.
  step_seconds(0.25f);
  EXPECT_NEAR(shop->rays->transform().local_scale().x, 0.5f, 0.05f);
  step_seconds(0.3f);
  EXPECT_EQ(shop->rays->transform().local_scale().x, 1);
  // One degree clockwise a frame: 33 frames so far.
  EXPECT_NEAR(std::fmod(angle - shop->rays->transform().local_euler_angles().z + 360, 360), 33,
              0.1f);

  shop->CloseUnlocked();
  EXPECT_TRUE(background->active_self());
  EXPECT_FALSE(shop->unlockedPanel->active_self());
  EXPECT_TRUE(Shows(1, "USING", shop->BlankSprite()));
  // 150 less Candy's 100. The later press must leave these 50 alone and must not open the
  // congratulation again.
  EXPECT_EQ(GameSettings::CoinsAmount(), 50);
  // Owning it now, a second press only chooses it again.
  Press(1);
  EXPECT_EQ(GameSettings::CoinsAmount(), 50);
  EXPECT_FALSE(shop->unlockedPanel->active_self());
}

// A fourth item with no fourth picture: nothing to store its purchase under.
TEST_F(BallShopTest, ABallWithoutAPictureCannotBeBoughtAndCostsNothing) {
  // The item takes index 3, past the last picture. It costs 50 against a balance of 100, so a lack
  // of coins cannot be what stops the purchase.
  ShopItem& extra = item(items[0]->transform().parent()->game_object(), 50);
  step();
  GameSettings::CoinsAmount(100);
  extra.clickAnimation->on_pointer_click();
  EXPECT_EQ(GameSettings::CoinsAmount(), 100);
  EXPECT_FALSE(shop->unlockedPanel->active_self());
  EXPECT_EQ(GameSettings::CurrentBallIndex(), 0);
  EXPECT_GT(errors_containing("no ball picture for item 3"), 0);
}

TEST_F(BallShopTest, OpenAndCloseShowAndHideTheList) {
  shop->Close();
  EXPECT_FALSE(background->active_self());
  shop->Open();
  EXPECT_TRUE(background->active_self());
  // Called directly, without a press: only the closing is checked here, as the purchase cases
  // cover the warning a press brings up.
  shop->ShowWarning(*items[2]->ballImage, 300);
  shop->CloseWarning();
  EXPECT_FALSE(shop->warningPanel->active_self());
}

// Free coins come through the ads manager's reward, while the shop is enabled.
TEST_F(BallShopTest, TheShopTakesOnlyItsOwnRewardWhileEnabled) {
  auto& ads = object("Ads").add_component<AdsManager>();
  // Stands for the ad service reporting a video watched to its end. The reward depends on the type
  // last asked for, which stays set between calls, so a second completion pays again.
  auto complete_video = [&ads] {
    ads.OnPlacementShowComplete(AdsManager::RewardedVideoId, ShowCompletionState::Completed);
  };
  GameSettings::CoinsAmount(40);
  Press(2);  // 260 short: the warning offers the video
  ASSERT_TRUE(shop->warningPanel->active_self());
  shop->ShowAd();
  EXPECT_EQ(ads.currentRewardType, AdRewardType::FreeCoins);
  complete_video();
  EXPECT_EQ(GameSettings::CoinsAmount(), 140);
  EXPECT_FALSE(shop->warningPanel->active_self());
  EXPECT_EQ(settings->toast->text->text, "CONGRATS! You got 100 free coins.");
  complete_video();  // with the warning closed the reward still pays
  EXPECT_EQ(GameSettings::CoinsAmount(), 240);

  // A completed video of another reward type reaches the shop as well, and must leave the 240
  // coins unchanged.
  ads.ShowRewardVideo(AdRewardType::ExtraLife);
  complete_video();
  EXPECT_EQ(GameSettings::CoinsAmount(), 240);

  ads.ShowRewardVideo(AdRewardType::FreeCoins);
  // Only 30 below the top, so a reward of 100 would overflow an int if simply added.
  GameSettings::CoinsAmount(INT_MAX - 30);
  complete_video();
  EXPECT_EQ(GameSettings::CoinsAmount(), INT_MAX);  // stops at the top instead of wrapping

  shop->set_enabled(false);
  complete_video();
  EXPECT_EQ(GameSettings::CoinsAmount(), INT_MAX);
  // At INT_MAX an ignored reward and a capped one look the same. From 0 a payout would show as
  // 100, so this is the check that proves the disabled shop takes nothing.
  GameSettings::CoinsAmount(0);
  complete_video();
  EXPECT_EQ(GameSettings::CoinsAmount(), 0);
}

TEST_F(BallShopTest, TheMenusShopButtonFollowsTheBallInUse) {
  auto& button = object("Shop Button").add_component<ShopButton>();
  button.currentBallImage = object("Picture").add_component<engine::RawImage>();
  step_seconds(0.3f);
  EXPECT_EQ(button.currentBallImage->texture, settings->ballTextures[0]);
  GameSettings::CoinsAmount(100);
  Press(1);
  // The button is given a quarter of a second to pick up the new ball; the test does not expect
  // the picture to change at the press itself.
  step_seconds(0.25f);
  EXPECT_EQ(button.currentBallImage->texture, settings->ballTextures[1]);
}

}  // namespace
