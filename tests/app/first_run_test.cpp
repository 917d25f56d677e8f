#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/level/game_scenes.h"
#include "flow/main_menu.h"
#include "flow/toast.h"
#include "leaderboard/panel_username.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"
#include "shop/shop_button.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec2;

// The game as it starts: the menu scene with its settings object, on a 540 x 960 screen, driven
// through the pointer and the keyboard.
class FirstRun : public testing_support::HeadlessWorld {
 public:
  FirstRun() {
    world.screen() = {540, 960};
    app::start_in_menu(world);
  }

  bool Shown(const char* name) const { return world.find(name) != nullptr; }
  // The one panel the menu shows, or "" while the title is up.
  std::string Panel() const {
    std::string shown;
    for (const char* name : {"Consent Panel", "Username Panel", "Menu Panel"})
      if (Shown(name)) shown += name;
    return shown;
  }

  void Tap(const char* name) {
    engine::GameObject* target = world.find(name);
    ASSERT_NE(target, nullptr) << name << " is not shown";
    press(target->get_component<engine::RectTransform>()->screen_rect().center());
    step();
    release();
    step();
    step_seconds(0.3f);  // as long as a panel takes to pop in
  }
  void Type(const std::string& text) {
    Tap("Name Field");
    world.input().type_text(text);
    step();
  }
  // After the title's second, with the panel it opened fully in.
  void WaitForTitle() { step_seconds(1.35f); }

  PanelUsername& Username() const { return *world.find_component<PanelUsername>(); }
  std::string ToastText() const { return GameSettings::gameSettings->toast->text->text; }
};

class FirstRunTest : public ::testing::Test, public FirstRun {};

TEST_F(FirstRunTest, AFreshStoreAsksConsentThenTheNameThenShowsTheMenu) {
  step_seconds(0.9f);
  EXPECT_TRUE(Shown("Menu Title"));
  EXPECT_EQ(Panel(), "");
  step_seconds(0.2f);
  EXPECT_FALSE(Shown("Menu Title"));
  EXPECT_EQ(Panel(), "Consent Panel");

  Tap("No Button");
  EXPECT_TRUE(GameSettings::GDPR_SET());
  EXPECT_FALSE(GameSettings::GDPRON());
  EXPECT_EQ(Panel(), "Username Panel");

  Type("Mira Z");
  Tap("OK Button");
  EXPECT_EQ(Panel(), "Menu Panel");
  EXPECT_EQ(GameSettings::DisplayName(GameSettings::Username()), "Mira Z");
  EXPECT_EQ(GameSettings::Username().size(), std::string("Mira Z,").size() + 12);
  EXPECT_EQ(GameSettings::CountryIndex(), -1);  // confirmed without a country

  // PLAY starts the level reached; the next start of the menu goes straight to the menu.
  Tap("Play Button");
  EXPECT_EQ(world.active_scene_index(), 1);
  world.load_scene(0);
  step_seconds(1.1f);
  EXPECT_EQ(Panel(), "Menu Panel");
}

TEST(FirstRunStartTest, EachStoredAnswerSkipsItsStep) {
  const struct {
    int consent;  // -1: never answered
    const char* username;
    const char* first;
    const char* after_consent;
  } cases[] = {
      {-1, "", "Consent Panel", "Username Panel"},
      {0, "", "Username Panel", ""},
      {1, "Bob,AMAAmVwK3Ag=", "Menu Panel", ""},
      // The answer was removed while a name is stored: asked again, then the name again.
      {-1, "Bob,AMAAmVwK3Ag=", "Consent Panel", "Username Panel"},
  };
  for (const auto& c : cases) {
    FirstRun run;
    if (c.consent >= 0) run.store.set_int("GDPR", c.consent);
    if (*c.username) run.store.set_string("Username", c.username);
    run.WaitForTitle();
    EXPECT_EQ(run.Panel(), c.first) << c.consent << c.username;
    if (!*c.after_consent) continue;
    run.Tap("Yes Button");
    EXPECT_TRUE(GameSettings::GDPRON());
    EXPECT_EQ(run.Panel(), c.after_consent);
  }
}

TEST(FirstRunNameTest, NamesOfFewerThanFiveUnitsAreRefusedWithTheirToast) {
  const struct {
    const char* typed;
    const char* toast;  // nullptr: accepted
  } cases[] = {
      {"", "Please enter username."},
      {"Abcd", "Username is too short."},
      {"Abcde", nullptr},
      {"     ", nullptr},                                              // five spaces count
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "Username is too short."},  // two emoji: 4 units
      {"ab\xF0\x9F\x98\x80"
       "c",
       nullptr},                                                       // 5 units
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "Username is too short."},  // four Hebrew letters
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D!", nullptr},
  };
  for (const auto& c : cases) {
    FirstRun run;
    run.store.set_int("GDPR", 1);
    run.WaitForTitle();
    if (*c.typed) run.Type(c.typed);
    run.Tap("OK Button");
    if (c.toast) {
      EXPECT_EQ(run.ToastText(), c.toast) << c.typed;
      EXPECT_EQ(run.Panel(), "Username Panel") << c.typed;
      EXPECT_FALSE(run.store.has_key("Username")) << c.typed;
      EXPECT_FALSE(run.store.has_key("CountryPrefString")) << c.typed;
    } else {
      EXPECT_EQ(run.Panel(), "Menu Panel") << c.typed;
      EXPECT_EQ(GameSettings::DisplayName(GameSettings::Username()), c.typed) << c.typed;
    }
  }
}

TEST_F(FirstRunTest, AnyTypedTextIsStoredWholeUpToTheLongestNameAndNothingElseChanges) {
  store.set_int("GDPR", 1);
  WaitForTitle();
  const std::string rtl = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // Arabic, four letters
  const std::string override = "\xE2\x80\xAE";                 // right-to-left override mark
  // Pasted at once: ten thousand characters that open with every sort of trouble.
  std::string pasted = "a,b/c\"d'" + override + rtl + "\n\t\xFF\xC3" + "\xF0\x9F\x8E\xA8";
  pasted += std::string(10000, 'x');
  Type(pasted);
  const std::string expected = "a,b/c\"d'" + rtl + "\xF0\x9F\x8E\xA8" + "xxx";
  EXPECT_EQ(Username().nameText->text, expected);
  EXPECT_EQ(engine::InputField::length_of(expected), PanelUsername::MaxNameLength);
  world.input().type_text("more");  // the field is full
  step();
  EXPECT_EQ(Username().nameText->text, expected);

  Tap("OK Button");
  ASSERT_EQ(Panel(), "Menu Panel");
  // The name is kept whole, commas and all; screens show it up to its first comma.
  const std::string stored = store.get_string("Username");
  EXPECT_EQ(stored.substr(0, expected.size() + 1), expected + ",");
  EXPECT_EQ(GameSettings::DisplayName(stored), "a");
  EXPECT_EQ(store.get_int("GDPR", -9), 1);
  EXPECT_EQ(store.get_int("CountryPrefString", -9), -1);
  EXPECT_FALSE(store.has_key("LevelNumber"));
}

// Every character the field keeps is one the shipped fonts draw; what none draws is refused as
// it is typed, with a toast, and the rest of the typing stays.
TEST_F(FirstRunTest, ANameKeepsOnlyWhatTheFontsDrawAndSaysWhy) {
  store.set_int("GDPR", 1);
  WaitForTitle();
  const struct {
    const char* typed;
    const char* kept;
    bool refused;
  } cases[] = {
      {"Zo\u00eb\U0001F3AF\U0001F525\U0001F642", "Zo\u00eb\U0001F3AF\U0001F525\U0001F642", false},
      {"\u0394\u03b9\u03ac\u0436\u05e9\u05dc\u0645\u0631",
       "\u0394\u03b9\u03ac\u0436\u05e9\u05dc\u0645\u0631",
       false},                                       // Greek, Cyrillic, Hebrew, Arabic
      {"Li\u4e2d\u6587ly", "Lily", true},            // Chinese: no shipped font has it
      {"Old\U00010400\U0001D11Eie", "Oldie", true},  // Deseret and a musical clef
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    Username().nameText->set_text("");
    step_seconds(3);  // any earlier toast has gone
    Type(c.typed);
    EXPECT_EQ(Username().nameText->text, c.kept);
    EXPECT_EQ(ToastText() == PanelUsername::UndrawableMessage, c.refused) << ToastText();
  }
}

TEST_F(FirstRunTest, TheLastCountryChosenIsStored) {
  store.set_int("GDPR", 1);
  WaitForTitle();
  EXPECT_FALSE(Shown("Country List"));
  Tap("Country Button");
  ASSERT_TRUE(Shown("Country List"));
  Tap("Albania");  // the third entry
  EXPECT_FALSE(Shown("Country List"));
  EXPECT_EQ(Username().countryIndex, 2);
  EXPECT_TRUE(Shown("Change"));
  EXPECT_FALSE(Shown("Choose Country"));
  engine::GameObject& chosen = *world.find("Country");
  EXPECT_EQ(chosen.transform().child(0).game_object().get_component<engine::Image>()->sprite,
            GameSettings::gameSettings->Flags()[2]);
  EXPECT_EQ(chosen.transform().child(1).game_object().get_component<engine::Text>()->text,
            "Albania");

  Tap("Country Button");
  Tap("Andorra");  // index 5
  Type("Second choice");
  Tap("OK Button");
  EXPECT_EQ(GameSettings::CountryIndex(), 5);
}

TEST_F(FirstRunTest, DraggingTheCountryListScrollsItWithoutChoosing) {
  store.set_int("GDPR", 1);
  WaitForTitle();
  Tap("Country Button");
  auto& scroll = *world.find_component<engine::ScrollRect>();
  const Vec2 start =
      world.find("Albania")->get_component<engine::RectTransform>()->screen_rect().center();
  press(start);
  step();
  for (int i = 1; i <= 10; ++i) {
    move(start + Vec2(0, 30.0f * i));
    step();
  }
  release();
  step();
  EXPECT_GT(scroll.scroll_offset(), 200);
  EXPECT_EQ(Username().countryIndex, -1);
  EXPECT_TRUE(Shown("Country List"));
  // An entry scrolled out of the list's window takes no taps; the list stops at its ends.
  engine::GameObject* first = world.find("Afghanistan");
  for (const engine::InterfaceHit& hit : engine::EventSystem::raycast(
           world, first->get_component<engine::RectTransform>()->screen_rect().center()))
    EXPECT_NE(hit.object, first);
  // The wheel scrolls the list under the pointer: a notch towards the user goes down the list.
  const float dragged = scroll.scroll_offset();
  move(world.find("Viewport")->get_component<engine::RectTransform>()->screen_rect().center());
  world.input().scroll(-2);
  step();
  EXPECT_FLOAT_EQ(scroll.scroll_offset(), dragged + 2 * scroll.wheel_step);
  scroll.set_scroll_offset(1e9f);
  EXPECT_FLOAT_EQ(scroll.scroll_offset(), scroll.max_offset());
  Tap("Zimbabwe");
  EXPECT_EQ(Username().countryIndex,
            static_cast<int>(GameSettings::gameSettings->Flags().size()) - 1);
}

TEST_F(FirstRunTest, ACountryIndexOutsideTheListShowsNoFlag) {
  store.set_int("GDPR", 1);
  WaitForTitle();
  engine::Log::capture();
  for (int index : {-1, 100000}) {
    Username().SelectCountry(index);
    engine::GameObject& chosen = *world.find("Country");
    EXPECT_EQ(chosen.transform().child(0).game_object().get_component<engine::Image>()->sprite,
              nullptr);
    EXPECT_EQ(chosen.transform().child(1).game_object().get_component<engine::Text>()->text, "");
  }
  engine::Log::stop_capture();
  const GameSettings& settings = *GameSettings::gameSettings;
  const int glyphs = static_cast<int>(settings.flagsSpriteAsset->glyphs.size());
  EXPECT_EQ(settings.GetIndex(-1), glyphs);
  EXPECT_EQ(settings.GetIndex(100000), glyphs);
}

TEST_F(FirstRunTest, ThePrivacyPolicyOpensTheShippedDocument) {
  WaitForTitle();
  const auto clicks = [] {
    const auto& played = GameSettings::gameSettings->soundsManager->sfxSource->history();
    return std::count_if(played.begin(), played.end(),
                         [](const engine::AudioSource::Played& p) { return p.clip == "Click"; });
  };
  const auto before = clicks();
  Tap("Privacy Policy");
  EXPECT_EQ(clicks() - before, 1) << "one press, one click";
  ASSERT_EQ(device.opened_urls.size(), 1u);
  const std::string& url = device.opened_urls[0];
  EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
  EXPECT_EQ(url.substr(url.size() - std::string("/privacy.html").size()), "/privacy.html");
  EXPECT_TRUE(world.resources().exists("privacy.html"));
  EXPECT_EQ(Panel(), "Consent Panel");  // reading the policy answers nothing
}

TEST(FirstRunPlayTest, PlayLoadsTheSceneOfTheLevelReached) {
  const struct { int level_number, scene; } cases[] = {{0, 1}, {50, 51}, {51, 1}, {103, 2}};
  for (const auto& c : cases) {
    FirstRun run;
    run.store.set_int("GDPR", 1);
    run.store.set_string("Username", "Bob,AMAAmVwK3Ag=");
    run.store.set_int("LevelNumber", c.level_number);
    run.WaitForTitle();
    run.Tap("Play Button");
    EXPECT_EQ(run.world.active_scene_index(), c.scene) << c.level_number;
  }
}

}  // namespace

namespace {

// The menu's shop button shows the live picture of the ball in use and follows a change made
// in the shop within a quarter of a second.
TEST(MenuShopButtonTest, ShowsTheBallInUseAndFollowsAChange) {
  FirstRun run;
  run.store.set_int("GDPR", 1);
  run.store.set_string("Username", "Bob,AMAAmVwK3Ag=");
  run.WaitForTitle();
  engine::GameObject* button = run.world.find("Shop Button");
  ASSERT_NE(button, nullptr);
  const ShopButton* shop_button = button->get_component<ShopButton>();
  ASSERT_NE(shop_button, nullptr);
  ASSERT_TRUE(shop_button->currentBallImage);
  EXPECT_TRUE(shop_button->currentBallImage->game_object().active_in_hierarchy());
  const auto& textures = GameSettings::gameSettings->BallTextures();
  EXPECT_EQ(shop_button->currentBallImage->texture, textures[0]);
  run.store.set_int("CurrentBall", 3);
  run.step_seconds(0.27f);
  EXPECT_EQ(shop_button->currentBallImage->texture, textures[3]);
}

}  // namespace
