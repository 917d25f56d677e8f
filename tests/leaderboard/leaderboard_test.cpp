#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/level/game_identity.h"
#include "app/level/leaderboard_screen.h"
#include "flow/toast.h"
#include "leaderboard/leaderboard_canvas.h"
#include "leaderboard/leaderboard_database.h"
#include "platform/cloud/key_escape.h"
#include "platform/cloud/scripted_tree_database.h"
#include "platform/curl/http_tree_database.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "platform/ui/canvas.h"
#include "profile/coins_text.h"
#include "profile/custom_encryption.h"
#include "profile/game_settings.h"
#include "support/number_locale.h"
#include "support/stub_service.h"
#include "support/temp_dir.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::DependencyStatus;
using Json = nlohmann::ordered_json;

// A fresh folder per test, removed afterwards.
class TempDir : public testing_support::TempDir {
 public:
  TempDir() : testing_support::TempDir("rp-board") {}
};

// The settings object with its toast and the game's leaderboard screen, on the given score
// table. Three flags, whose glyphs stand in another order: "ad" is glyph 1, "br" 2, "cz" 0.
class LeaderboardWorld : public testing_support::WorldTest {
 protected:
  explicit LeaderboardWorld(std::unique_ptr<engine::TreeDatabase> table) {
    world.set_cloud(std::move(table));

    auto& root = object("Game Settings");
    settings = &root.add_component<GameSettings>();
    for (const char* name : {"ad", "br", "cz"})
      settings->flags.push_back(std::make_shared<engine::Sprite>(engine::Sprite{name, nullptr}));
    settings->flagsSpriteAsset = std::make_shared<engine::SpriteAsset>();
    for (int i : {2, 0, 1})
      settings->flagsSpriteAsset->glyphs.push_back(
          {static_cast<int>(settings->flagsSpriteAsset->glyphs.size()), settings->flags[i]->name,
           settings->flags[i]});

    auto& toastHolder = object("Toast", &root.transform());
    auto& box = object("Box", &toastHolder.transform());
    auto& toast = toastHolder.add_component<Toast>();
    toast.canvasGroup = box.add_component<engine::CanvasGroup>();
    toast.text = object("Text", &box.transform()).add_component<engine::Text>();
    settings->toast = toast;

    canvas = &app::build_leaderboard_screen(world, root.transform());
    settings->leaderboardCanvas = canvas;
    database = canvas->database();
  }

  // Frames until the client has connected and every answer is in; a table on this device
  // answers from its own thread, so the frames wait for it (bounded).
  void Settle() {
    // Bounded, with room for a loaded machine: a request times out after 8 s.
    for (int frame = 0; frame < 10000 && (frame < 2 || world.cloud().busy()); ++frame) {
      step();
      if (world.cloud().busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(world.cloud().busy()) << "the score table never answered";
  }
  void Write(const std::string& key, int score, int country = 0) {
    database->WriteData(key, score, country);
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const LeaderboardEntry& e : database->leaderboardEntries) keys.push_back(e.username);
    return keys;
  }
  std::vector<bool> RowsShown() const {
    std::vector<bool> shown;
    for (const auto& row : canvas->entries) shown.push_back(row->game_object().active_self());
    return shown;
  }
  bool PanelOpen() const { return canvas->panel->active_self(); }
  std::string ToastText() const { return settings->toast->text->text; }

  // Scores group as under a comma-grouping device unless a test sets its own.
  testing_support::ScopedNumberLocale grouping{L','};
  GameSettings* settings;
  LeaderboardCanvas* canvas;
  LeaderboardDatabase* database;
};

// On the scripted table, whose timing and answers the test chooses.
class LeaderboardTest : public LeaderboardWorld {
 protected:
  LeaderboardTest()
      : LeaderboardWorld(std::make_unique<engine::ScriptedTreeDatabase>()),
        cloud(static_cast<engine::ScriptedTreeDatabase*>(&world.cloud())) {}

  engine::ScriptedTreeDatabase* cloud;
};

// On each backend a player can have without a server: the scripted one and the table kept in
// a file on this device.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<engine::TreeDatabase>(const fs::path&)> make;
};
const Backend kBackends[] = {
    {"Scripted", [](const fs::path&) { return std::make_unique<engine::ScriptedTreeDatabase>(); }},
    {"Embedded",
     [](const fs::path& dir) {
       return std::make_unique<engine::EmbeddedTreeDatabase>(dir / "scores.db");
     }},
};

class FolderFirst {
 protected:
  TempDir dir;
};

class LeaderboardOnBackendTest : public FolderFirst,
                                 public LeaderboardWorld,
                                 public ::testing::WithParamInterface<Backend> {
 protected:
  LeaderboardOnBackendTest() : LeaderboardWorld(GetParam().make(dir.path())) {}
};

TEST_F(LeaderboardTest, NotConnectedReadsAndWritesOnlyLogNoDb) {
  database->WriteData("Bob,AMAAmVwK3Ag=", 500, 3);
  database->ReadData();
  EXPECT_EQ(errors_containing("NO DB"), 2);
  EXPECT_FALSE(database->HasData());
  EXPECT_TRUE(cloud->writes().empty());
}

TEST_F(LeaderboardTest, AFailedDependencyCheckLeavesTheClientNotConnected) {
  for (DependencyStatus status :
       {DependencyStatus::NotConfigured, DependencyStatus::Unreachable,
        DependencyStatus::ServiceDown, DependencyStatus::Damaged, DependencyStatus::Refused}) {
    const std::string name(engine::to_string(status));
    SCOPED_TRACE(name);
    engine::Log::clear_captured();
    testing_support::HeadlessWorld other;
    auto scripted = std::make_unique<engine::ScriptedTreeDatabase>(status);
    auto* backend = scripted.get();
    other.world.set_cloud(std::move(scripted));
    auto& client = other.object("Client").add_component<LeaderboardDatabase>();
    other.step(3);
    EXPECT_EQ(errors_containing("could not resolve all database dependencies: " + name), 1);
    EXPECT_FALSE(client.db);
    client.WriteData("Bob,x", 1, 0);
    client.ReadData();
    EXPECT_EQ(errors_containing("NO DB"), 2);
    other.step(3);
    EXPECT_TRUE(backend->writes().empty());
    EXPECT_TRUE(backend->reads().empty());
  }
}

struct ReadCase {
  const char* name;
  int players;  // player i scores 10 * ((i * 7) % players) + 5: all different
};

TEST_P(LeaderboardOnBackendTest, ReadsTheTopScoresHighestFirst) {
  const ReadCase cases[] = {
      {"empty table", 0},
      {"fewer than resultCount", 3},
      {"fifteen players", 15},
  };
  Settle();
  std::vector<std::pair<int, std::string>> byScore;  // every player so far
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Log::clear_captured();
    // Each case adds its players to a table that earlier cases filled with lower scores.
    const int base = static_cast<int>(byScore.size()) * 1000;
    for (int i = 0; i < c.players; ++i) {
      const int score = base + 10 * ((i * 7) % c.players) + 5;
      const std::string key = std::string(c.name) + " " + std::to_string(i) + ",x";
      Write(key, score, i % 3);
      byScore.emplace_back(score, key);
    }
    database->ReadData();
    Settle();
    std::sort(byScore.rbegin(), byScore.rend());
    std::vector<std::string> expected;
    for (size_t i = 0; i < byScore.size() && i < 10; ++i) expected.push_back(byScore[i].second);
    EXPECT_EQ(Keys(), expected);
    EXPECT_EQ(database->HasData(), !byScore.empty());
    const int found = std::min(static_cast<int>(byScore.size()), 10);
    EXPECT_EQ(infos_containing(std::to_string(found) + " results found."), 1);
    // The screen received the same list.
    const auto shown = RowsShown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), found);
  }
}

TEST_P(LeaderboardOnBackendTest, WritingAPlayerAgainReplacesBothValuesAndAddsNoEntry) {
  Settle();
  Write("Ann,AMAAmVwK3Ag=", 100, 1);
  Write("Bea,AMAAmVwK3Ag=", 200, 0);
  Write("Ann,AMAAmVwK3Ag=", 340, 2);
  database->ReadData();
  Settle();
  EXPECT_EQ(
      database->leaderboardEntries,
      (std::vector<LeaderboardEntry>{{"Ann,AMAAmVwK3Ag=", 340, 2}, {"Bea,AMAAmVwK3Ag=", 200, 0}}));
}

TEST_P(LeaderboardOnBackendTest, SeedingWritesHundredPlayersOneSecondApart) {
  Settle();
  database->invoke("WriteRandomData", 0);  // runs in the next frame
  step();
  database->resultCount = 1000;
  database->ReadData();
  Settle();
  const auto& entries = database->leaderboardEntries;
  ASSERT_EQ(entries.size(), 100u);
  std::set<std::string> expectedKeys, keys;
  std::string_view names = LeaderboardDatabase::usernames;
  for (int i = 0; i < 100; ++i) {
    const size_t comma = names.find(',');
    expectedKeys.insert(std::string(names.substr(0, comma)) + "," +
                        CustomEncryption::EncryptDateTime(clock.now().add_seconds(-i)));
    names = names.substr(comma == std::string_view::npos ? names.size() : comma + 1);
  }
  std::set<int> scores, countries;
  for (const LeaderboardEntry& entry : entries) {
    keys.insert(entry.username);
    scores.insert(entry.score);
    countries.insert(entry.countryIndex);
  }
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_GE(*scores.begin(), 100);
  EXPECT_LE(*scores.rbegin(), 999);
  EXPECT_GT(scores.size(), 50u);
  EXPECT_EQ(countries, (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.score > b.score; }));
}

INSTANTIATE_TEST_SUITE_P(Backends, LeaderboardOnBackendTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LeaderboardTest, EachValueIsItsOwnWriteTheScoreFirst) {
  Settle();
  database->invoke("WriteRandomData", 0);  // runs in the next frame
  step();
  Write("Ann,AMAAmVwK3Ag=", 340, 2);
  Settle();
  const auto& writes = cloud->writes();
  ASSERT_EQ(writes.size(), 202u);
  for (size_t i = 0; i < writes.size(); i += 2) {
    EXPECT_EQ(writes[i].path[2], "S");
    EXPECT_EQ(writes[i + 1].path[2], "C");
    EXPECT_EQ(writes[i + 1].path[1], writes[i].path[1]);
  }
  // Seeded keys count back from now, one second apart, in the names' order.
  EXPECT_EQ(writes[0].path[1], "MysticDream23," + CustomEncryption::EncryptDateTime(clock.now()));
  EXPECT_EQ(writes[198].path[1],
            "EtherealEclipse5," + CustomEncryption::EncryptDateTime(clock.now().add_seconds(-99)));
}

TEST_F(LeaderboardTest, OverlappingReadsTheLastToArriveWins) {
  Settle();
  Write("Old,1", 50);
  Settle();
  cloud->delay_frames = 3;
  database->ReadData();  // arrives last, after the write below has landed
  cloud->delay_frames = 2;
  Write("New,2", 900);
  cloud->delay_frames = 1;
  database->ReadData();  // arrives first
  step();
  EXPECT_EQ(Keys(), std::vector<std::string>{"Old,1"});
  step(2);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"New,2", "Old,1"}));
  EXPECT_EQ(canvas->entries[0]->usernameText->text, "1. New <sprite=1>");
}

// Another player's name is data: a tag in it shows as typed and changes no size or flag.
TEST_F(LeaderboardTest, TagsInANameShowAsTyped) {
  Settle();
  Write("<size=400>Big<sprite=3>,1", 50);
  Settle();
  database->ReadData();
  Settle();
  const engine::RichText& row = *canvas->entries[0]->usernameText;
  EXPECT_EQ(row.text, "1. <lt>size=400>Big<lt>sprite=3> <sprite=1>");
  EXPECT_EQ(row.plain_text(), "1. <size=400>Big<sprite=3> \xEF\xBF\xBC");  // one flag at the end
  for (const engine::RichText::Run& run : row.runs()) {
    EXPECT_EQ(run.size, row.font_size);
    if (run.sprite >= 0) {
      EXPECT_EQ(run.sprite, 1);
    }
  }
}

TEST_F(LeaderboardTest, AFailedReadKeepsTheListAndLogsNothing) {
  Settle();
  Write("Kept,1", 70);
  database->ReadData();
  Settle();
  engine::Log::clear_captured();
  cloud->fail_next_reads(1);
  database->ReadData();
  Settle();
  EXPECT_EQ(Keys(), std::vector<std::string>{"Kept,1"});
  EXPECT_TRUE(engine::Log::captured().empty());
  EXPECT_TRUE(canvas->entries[0]->game_object().active_self());
}

TEST_F(LeaderboardTest, EntriesWithoutTwoIntegersAreSkippedWithOneErrorEach) {
  Settle();
  cloud->answer_next_read_with(Json::parse(R"({
      "noS,1": {"C": 2}, "float,1": {"S": 1.5, "C": 1}, "huge,1": {"S": 3000000000, "C": 1},
      "negative,1": {"S": -2147483648, "C": 0}, "text,1": {"S": "12", "C": "2"},
      "junk,1": {"S": "12abc", "C": 1}, "value,1": 5, "noC,1": {"S": 20},
      "bool,1": {"S": true, "C": 1}, "good,1": {"S": 30, "C": 1}})"));
  database->ReadData();
  Settle();
  EXPECT_EQ(database->leaderboardEntries,
            (std::vector<LeaderboardEntry>{
                {"good,1", 30, 1}, {"text,1", 12, 2}, {"negative,1", -2147483648, 0}}));
  EXPECT_EQ(errors_containing("skipped the entry"), 7);
  EXPECT_EQ(errors_containing("\"noC,1\": its country"), 1);
}

TEST_F(LeaderboardTest, OpensOnlyOnceDataHasArrived) {
  store.set_string("Username", "Zoë,AMAAmVwK3Ag=");
  store.set_int("CountryPrefString", 2);
  store.set_int("TotalEarnings", 1234567);
  canvas->Open();
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(ToastText(), "Loading data. Please try again.");

  Settle();
  canvas->Open();  // connected, but the table is empty
  EXPECT_FALSE(PanelOpen());

  Write(GameSettings::Username(), 1234567, 2);
  database->ReadData();
  Settle();
  canvas->Open();
  EXPECT_TRUE(PanelOpen());
  LeaderboardEntryUI& personal = *canvas->personalEntry;
  EXPECT_EQ(personal.usernameText->text, "Zoë <sprite=0>");  // no rank on the personal row
  EXPECT_EQ(personal.scoreText->text, "Score: 1,234,567");
  EXPECT_EQ(personal.thisImage->color.a, 0.7f);
}

TEST_F(LeaderboardTest, RowsShowRankNameFlagAndScore) {
  store.set_string("Username", "Ann,AMAAmVwK3Ag=");
  canvas->Populate({{"Ann,AMAAmVwK3Ag=", 1234567, 0}, {"Bo,b,x", 900, 1}, {"Cy,y", 5, 2}});
  EXPECT_EQ(RowsShown(),
            (std::vector<bool>{true, true, true, false, false, false, false, false, false, false}));
  EXPECT_EQ(canvas->entries[0]->scoreText->text, "Score: 1,234,567");
  EXPECT_EQ(canvas->entries[1]->usernameText->text, "2. Bo <sprite=2>");
  EXPECT_EQ(canvas->entries[2]->usernameText->text, "3. Cy <sprite=0>");
  EXPECT_EQ(canvas->entries[0]->thisImage->color.a, 0.7f);  // the player's own row
  EXPECT_EQ(canvas->entries[1]->thisImage->color.a, 0.4f);

  // Countries outside the flag list show the name alone; rows beyond the entries stay hidden.
  std::vector<LeaderboardEntry> twelve;
  for (int i = 0; i < 12; ++i) twelve.emplace_back("N" + std::to_string(i), 100 - i, i - 1);
  canvas->Populate(twelve);
  EXPECT_EQ(RowsShown(), std::vector<bool>(10, true));
  EXPECT_EQ(canvas->entries[0]->usernameText->text, "1. N0");   // -1: no country chosen
  EXPECT_EQ(canvas->entries[9]->usernameText->text, "10. N9");  // 8: past the last flag
  EXPECT_EQ(canvas->entries[9]->scoreText->text, "Score: 91");
}

// The scores and the coin labels are written by the one formatter, in the device's grouping.
TEST_F(LeaderboardTest, ScoresAndCoinsGroupTheDevicesWay) {
  auto& coins_object = object("Coins");
  auto& coins = coins_object.add_component<CoinsText>();
  coins.text = object("Label", &coins_object.transform()).add_component<engine::RichText>();
  GameSettings::CoinsAmount(1234567);
  store.set_string("Username", "Ann,AMAAmVwK3Ag=");
  store.set_int("TotalEarnings", 1234567);
  Settle();
  Write(GameSettings::Username(), 1234567, 0);
  database->ReadData();
  Settle();
  struct Case {
    wchar_t separator;
    const char* grouped;
  };
  for (const Case& c :
       {Case{L'.', "1.234.567"}, Case{L'\u202F', "1\u202F234\u202F567"}, Case{L',', "1,234,567"}}) {
    testing_support::ScopedNumberLocale device(c.separator);
    SCOPED_TRACE(c.grouped);
    canvas->Open();
    canvas->Populate(database->leaderboardEntries);
    coins.SetText();
    const std::string score = std::string("Score: ") + c.grouped;
    EXPECT_EQ(canvas->entries[0]->scoreText->text, score);
    EXPECT_EQ(canvas->personalEntry->scoreText->text, score);
    EXPECT_EQ(coins.text->text, c.grouped);
  }
}

// Names from other clients may be long or hold control characters: each row shows one line,
// the controls dropped, the flag kept (the ellipsis itself is drawn, see the render tests).
TEST_F(LeaderboardTest, ControlCharactersInANameAreDropped) {
  struct Case {
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"Ann\nBo,1", "1. AnnBo <sprite=1>"},
      {"\tTab\x7F\r,1", "1. Tab <sprite=1>"},
      {"C1\xC2\x85\xC2\x9F"
       "end,1",
       "1. C1end <sprite=1>"},
      {"line\xE2\x80\xA8sep\xE2\x80\xA9,1", "1. linesep <sprite=1>"},
      {"Zo\xC3\xAB\xF0\x9F\x8E\xAF,1", "1. Zo\xC3\xAB\xF0\x9F\x8E\xAF <sprite=1>"},
  };
  for (const Case& c : cases) {
    canvas->Populate({{c.key, 10, 0}});
    EXPECT_EQ(canvas->entries[0]->usernameText->text, c.shown) << c.key;
  }
}

// On the online service: a stand-in on loopback that keeps entries the way the service does
// and answers the top list highest first, an order the client must not rely on.
class ServiceFirst {
 protected:
  ServiceFirst() {
    service.answer([this](const testing_support::StubService::Request& request) {
      using Answer = testing_support::StubService::Answer;
      if (request.target == "/health") return Answer{healthStatus, R"({"ok":true})"};
      if (request.method == "PUT") {
        const std::string rest = request.target.substr(std::string("/scores/").size());
        const size_t slash = rest.find('/');
        const auto key = engine::unescape_key(rest.substr(0, slash));
        if (!key || slash == std::string::npos) return Answer{400, "{}"};
        entries[*key][rest.substr(slash + 1)] = Json::parse(request.body);
        return Answer{200, request.body};
      }
      std::vector<std::pair<int, std::string>> order;
      for (const auto& [key, entry] : entries.items()) order.emplace_back(entry.value("S", 0), key);
      std::sort(order.rbegin(), order.rend());
      Json top = Json::object();
      for (const auto& [score, key] : order) top[key] = entries[key];
      return Answer{200, top.dump()};
    });
  }

  testing_support::StubService service;
  int healthStatus = 200;
  Json entries = Json::object();
};

class LeaderboardOnlineTest : public ServiceFirst, public LeaderboardWorld {
 protected:
  LeaderboardOnlineTest()
      : LeaderboardWorld(std::make_unique<engine::HttpTreeDatabase>(Options(service.url()))) {}

  static engine::HttpTreeDatabase::Options Options(const std::string& url) {
    engine::HttpTreeDatabase::Options options{url, std::string(64, 'a')};
    options.table = app::game_identity().score_table;
    return options;
  }
};

TEST_F(LeaderboardOnlineTest, TheClientWritesAndReadsThroughTheService) {
  const std::string hostile = "Zoë/../S,+/=\"$[x]#AMAAmVwK3Ag=";
  Settle();
  ASSERT_TRUE(database->db);
  // Requests travel side by side, so a read issued with a write may or may not see it; each
  // step here waits for the writes first.
  Write(hostile, 500, 2);
  Write("Bob,AMAAmVwK3Ag=", 900, 1);
  Settle();
  database->ReadData();
  Settle();
  EXPECT_EQ(database->leaderboardEntries,
            (std::vector<LeaderboardEntry>{{"Bob,AMAAmVwK3Ag=", 900, 1}, {hostile, 500, 2}}));
  Write("Bob,AMAAmVwK3Ag=", 950, 0);
  Settle();
  database->ReadData();
  Settle();
  EXPECT_EQ(entries.size(), 2u);
  // The entry's two writes may land in either order, so it is compared as a value, whatever
  // the order of its members.
  EXPECT_EQ(nlohmann::json(entries[hostile]), nlohmann::json({{"S", 500}, {"C", 2}}));
  EXPECT_EQ(database->leaderboardEntries,
            (std::vector<LeaderboardEntry>{{"Bob,AMAAmVwK3Ag=", 950, 0}, {hostile, 500, 2}}));
  EXPECT_EQ(canvas->entries[1]->usernameText->text, "2. Zoë/../S <sprite=0>");
}

TEST_F(LeaderboardOnlineTest, AServiceThatIsDownLeavesTheClientNotConnected) {
  healthStatus = 503;
  Settle();
  EXPECT_FALSE(database->db);
  EXPECT_EQ(errors_containing("could not resolve all database dependencies: ServiceDown"), 1);
  canvas->Open();
  EXPECT_FALSE(PanelOpen());
  EXPECT_EQ(ToastText(), "Loading data. Please try again.");
}

}  // namespace
