/*
 * Checks the player's profile as the class-level accessors read and write it in the settings store
 * of the current world. The tests fix which world an access reaches, including with two worlds or
 * a second thread, then the keys, the defaults and the text forms. Damaged stored values are
 * written straight into the store, past the setters, to see what the getters make of them. The
 * last test closes a database file and opens it again in a new world to show that the values last.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "flow/main_menu.h"
#include "platform/core/saturating.h"
#include "platform/scene/world.h"
#include "platform/sqlite/sqlite_settings_store.h"
#include "profile/free_coins.h"
#include "profile/game_settings.h"
#include "support/world_fixture.h"

namespace {

using engine::DateTime;

class ProfileStoreTest : public testing_support::WorldTest {};

// Stores its number through the class-level accessors in its world's frames.
class ProfileWriter : public engine::Component {
 public:
  int coins = 0;
  // The two keys get different numbers, 5 and 6 for a writer with 5 coins, so a value stored under
  // the wrong key shows up.
  void on_update() override {
    GameSettings::CoinsAmount(coins);
    MainMenu::LevelNumber(coins + 1);
  }
};

// Two worlds side by side: each frame's class-level values reach the world running it, and
// removing the newer world leaves the older one current.
TEST_F(ProfileStoreTest, ClassLevelValuesReachTheWorldThatRunsThem) {
  // Made after the fixture's world, so stepping the older one has to make that one current for the
  // length of its frame. Otherwise both writers would store into the same place.
  auto newer = std::make_unique<engine::World>();
  object("Writer").add_component<ProfileWriter>().coins = 5;
  newer->create_object("Writer").add_component<ProfileWriter>().coins = 9;
  step();
  newer->step(1 / 60.0f);
  EXPECT_EQ(store.get_int(GameSettings::CoinsPrefString), 5);
  EXPECT_EQ(store.get_int(MainMenu::LevelNumberPrefString), 6);
  EXPECT_EQ(newer->settings().get_int(GameSettings::CoinsPrefString), 9);
  EXPECT_EQ(newer->settings().get_int(MainMenu::LevelNumberPrefString), 10);

  // With the newer world gone, class-level reads must fall back to the fixture's world and find
  // its 5 coins, not the 9.
  newer.reset();
  EXPECT_EQ(engine::World::current(), &world);
  EXPECT_EQ(GameSettings::CoinsAmount(), 5);
}

// A world built on another thread (the desktop game builds its world beside the renderer):
// lent to that thread, its class-level values reach it there, and the thread has no world
// once the loan ends; the world stays current where it was made.
TEST_F(ProfileStoreTest, ClassLevelValuesReachAWorldLentToAnotherThread) {
  engine::World* during = nullptr;
  // Starts as a non-null pointer, so a null at the end can only have been written by the thread
  // after its loan ended.
  engine::World* after = &world;
  std::thread builder([&] {
    {
      // The loan lasts for this inner block. The accessor call has to stay inside it, as the
      // thread has no current world afterwards.
      const engine::World::ThreadUse use(world);
      during = engine::World::current();
      GameSettings::CoinsAmount(7);
    }
    after = engine::World::current();
  });
  // The join comes before the results are read, so neither the two pointers nor the store are
  // touched by both threads at once.
  builder.join();
  EXPECT_EQ(during, &world);
  EXPECT_EQ(after, nullptr);
  EXPECT_EQ(store.get_int(GameSettings::CoinsPrefString), 7);
  EXPECT_EQ(engine::World::current(), &world);
}

TEST_F(ProfileStoreTest, FreshStoreReadsTheDefaults) {
  EXPECT_EQ(GameSettings::CoinsAmount(), 0);
  EXPECT_EQ(GameSettings::TotalEarnings(), 0);
  EXPECT_EQ(GameSettings::CurrentBallIndex(), 0);
  // -1 means no country, since 0 is a valid index.
  EXPECT_EQ(GameSettings::CountryIndex(), -1);
  EXPECT_EQ(GameSettings::Username(), "");
  // An unanswered consent question still reads as consent on, so only GDPR_SET tells a real yes
  // from the default.
  EXPECT_FALSE(GameSettings::GDPR_SET());
  EXPECT_TRUE(GameSettings::GDPRON());
  EXPECT_TRUE(GameSettings::SoundsStatus());
  EXPECT_TRUE(GameSettings::MusicStatus());
  EXPECT_TRUE(GameSettings::VibrateStatus());
  EXPECT_EQ(FreeCoins::LastRewardTime(), std::nullopt);
}

TEST_F(ProfileStoreTest, SettersStoreUnderTheirKeys) {
  // The keys are written out as text instead of taken from the classes' constants: changing a key
  // would cut players off from their saved values, and this makes such a change fail.
  struct Case {
    const char* key;
    std::function<void(int)> set;
    std::function<int()> get;
  };
  const Case cases[] = {
      {"CoinsPrefString", [](int v) { GameSettings::CoinsAmount(v); },
       [] { return GameSettings::CoinsAmount(); }},
      {"TotalEarnings", [](int v) { GameSettings::TotalEarnings(v); },
       [] { return GameSettings::TotalEarnings(); }},
      {"CurrentBall", [](int v) { GameSettings::CurrentBallIndex(v); },
       [] { return GameSettings::CurrentBallIndex(); }},
      {"CountryPrefString", [](int v) { GameSettings::CountryIndex(v); },
       [] { return GameSettings::CountryIndex(); }},
  };
  for (const Case& c : cases) {
    c.set(1234);
    // Setter and getter are checked apart, each against the raw store. A matching pair of wrong
    // keys would pass a plain round trip.
    EXPECT_EQ(store.get_int(c.key, -99), 1234) << c.key;
    // Changes the value behind the setter's back, so a getter that kept 1234 in memory would fail.
    store.set_int(c.key, 77);
    EXPECT_EQ(c.get(), 77) << c.key;
  }
}

TEST_F(ProfileStoreTest, ConsentAnswerMarksTheQuestionAnswered) {
  GameSettings::GDPRON(false);
  EXPECT_TRUE(GameSettings::GDPR_SET());
  EXPECT_FALSE(GameSettings::GDPRON());
  // A refusal is stored as 0 instead of being left out, because a missing key reads as consent on.
  EXPECT_EQ(store.get_int("GDPR", -1), 0);
  GameSettings::GDPRON(true);
  EXPECT_TRUE(GameSettings::GDPRON());
}

TEST_F(ProfileStoreTest, FlagsOtherThanOneReadOff) {
  const std::pair<const char*, std::function<bool()>> flags[] = {
      {"SoundsPrefString", [] { return GameSettings::SoundsStatus(); }},
      {"MusicPrefString", [] { return GameSettings::MusicStatus(); }},
      {"VibratePrefString", [] { return GameSettings::VibrateStatus(); }},
      {"GDPR", [] { return GameSettings::GDPRON(); }},
  };
  for (const auto& [key, read] : flags) {
    // Only exactly 1 counts as on. A missing key is a different case and reads as on.
    for (int value : {0, 2, -1, 100}) {
      store.set_int(key, value);
      EXPECT_FALSE(read()) << key << " = " << value;
    }
    store.set_int(key, 1);
    EXPECT_TRUE(read()) << key;
  }
}

// Counts that an edited or damaged file holds below 0 read as 0, with one error line per value.
TEST_F(ProfileStoreTest, NegativeStoredCountsReadAsZeroWithOneErrorLine) {
  const std::pair<const char*, std::function<int()>> counts[] = {
      {"LevelNumber", [] { return MainMenu::LevelNumber(); }},
      {"CoinsPrefString", [] { return GameSettings::CoinsAmount(); }},
      {"TotalEarnings", [] { return GameSettings::TotalEarnings(); }},
  };
  for (const auto& [key, read] : counts) {
    SCOPED_TRACE(key);
    for (int value : {std::numeric_limits<int>::min(), -1}) {
      // Cleared for each value, so the count below covers just the two reads that follow.
      engine::Log::clear_captured();
      store.set_int(key, value);
      EXPECT_EQ(read(), 0) << value;
      // The second read of the same value must not log again, while the next value, -1, must log
      // anew.
      EXPECT_EQ(read(), 0) << value;
      EXPECT_EQ(errors_containing(key), 1) << value;
      EXPECT_EQ(store.get_int(key, 7), value) << "reading changes nothing stored";
    }
    engine::Log::clear_captured();
    // The edges of the valid range pass through unchanged and without an error line.
    for (int value : {0, 1, std::numeric_limits<int>::max()}) {
      store.set_int(key, value);
      EXPECT_EQ(read(), value);
    }
    EXPECT_EQ(errors_containing(key), 0);
  }
  // A level completed on top of such a number starts the count again from 0.
  store.set_int("LevelNumber", std::numeric_limits<int>::min());
  // The getter turns the stored minimum into 0, so 0 + 1 = 1 is written back. The saturating sum
  // also keeps a count at the largest int from overflowing.
  MainMenu::LevelNumber(engine::saturating_add(MainMenu::LevelNumber(), 1));
  EXPECT_EQ(store.get_int("LevelNumber"), 1);
}

TEST_F(ProfileStoreTest, UsernameStoresTheNameAndTheEncodedTime) {
  // The text after the comma depends on the time of the call, so the clock is fixed to make it
  // predictable.
  clock.set(DateTime::from_civil(2024, 1, 1));
  GameSettings::Username("Bob");
  EXPECT_EQ(store.get_string("Username"), "Bob,AMAAmVwK3Ag=");
  EXPECT_EQ(GameSettings::Username(), "Bob,AMAAmVwK3Ag=");
  EXPECT_EQ(GameSettings::DisplayName(GameSettings::Username()), "Bob");
}

TEST(DisplayName, IsTheTextBeforeTheFirstComma) {
  // Cutting at the first comma means a name with a comma of its own is shown short: "Bo,b" appears
  // as "Bo". Text without a comma is returned whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Bob,AMAAmVwK3Ag=", "Bob"},
      {"Bo,b,AMAAmVwK3Ag=", "Bo"},
      {"NoComma", "NoComma"},
      {",AMAAmVwK3Ag=", ""},
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) EXPECT_EQ(GameSettings::DisplayName(stored), shown);
}

TEST_F(ProfileStoreTest, LastRewardTimeIsOneFixedTextForm) {
  const DateTime claim = DateTime::from_civil(2024, 3, 5, 7, 8, 9);
  // The text holds whole seconds, so reading it back gives the claim time itself, without the
  // small span added here.
  FreeCoins::LastRewardTime(claim + engine::TimeSpan{1234});  // the fraction is not kept
  EXPECT_EQ(store.get_string("LastRewardTime"), "2024-03-05 07:08:09");
  EXPECT_EQ(FreeCoins::LastRewardTime(), claim);
}

TEST_F(ProfileStoreTest, UnreadableLastRewardTimeLogsAndReadsAsNone) {
  // Covers plain words, a day and a month that do not exist, another field order and hour 24.
  // Reading them gives no time instead of a corrected one.
  for (const char* text : {"yesterday", "2024-02-30 10:00:00", "2024-13-01 00:00:00",
                           "05/03/2024 07:08:09", "2024-03-05 24:00:00", ""}) {
    engine::Log::clear_captured();
    store.set_string("LastRewardTime", text);
    EXPECT_EQ(FreeCoins::LastRewardTime(), std::nullopt) << text;
    EXPECT_EQ(errors_containing("LastRewardTime"), 1) << text;
  }
}

// The profile outlives the game: everything written is there when the store is opened again.
TEST(ProfilePersistence, SurvivesReopeningTheStore) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("rp_profile_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "settings.db";
  // A file left by an earlier process with the same id would bring in old values.
  std::filesystem::remove(file);
  {
    // The block ends this world, and the store it owns, before the file is opened again, so the
    // second world reads from disk and not from memory.
    engine::World world;
    world.set_clock(std::make_unique<engine::FakeClock>(DateTime::from_civil(2024, 1, 1)));
    auto opened = engine::SqliteSettingsStore::open(file);
    ASSERT_TRUE(opened.store) << opened.reason;
    // The world takes over the store here, so later access goes through the world and not through
    // the opened result.
    world.set_settings(std::move(opened.store));
    GameSettings::CoinsAmount(250);
    GameSettings::CountryIndex(7);
    GameSettings::Username("Bob");
    GameSettings::GDPRON(false);
    world.settings().set_int("MusicPrefString", 0);
  }
  {
    engine::World world;
    auto opened = engine::SqliteSettingsStore::open(file);
    ASSERT_TRUE(opened.store) << opened.reason;
    world.set_settings(std::move(opened.store));
    EXPECT_EQ(GameSettings::CoinsAmount(), 250);
    EXPECT_EQ(GameSettings::CountryIndex(), 7);
    EXPECT_EQ(GameSettings::Username(), "Bob,AMAAmVwK3Ag=");
    EXPECT_TRUE(GameSettings::GDPR_SET());
    EXPECT_FALSE(GameSettings::GDPRON());
    EXPECT_FALSE(GameSettings::MusicStatus());
    // This flag was not written in the first block, so it shows that a reopened store still gives
    // defaults for missing keys.
    EXPECT_TRUE(GameSettings::SoundsStatus());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
