#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/database_reference.h"
#include "platform/cloud/key_escape.h"
#include "platform/cloud/scripted_tree_database.h"
#include "platform/core/log.h"
#include "platform/sqlite/embedded_tree_database.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// A fresh folder per test, removed afterwards.
class TempDir : public testing_support::TempDir {
 public:
  TempDir() : testing_support::TempDir("rp-tree") {}
};

// Each test runs on both local backends: the scripted one of the tests and the embedded file.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<TreeDatabase>(const fs::path& dir)> make;
};

const Backend kBackends[] = {
    {"Scripted", [](const fs::path&) { return std::make_unique<ScriptedTreeDatabase>(); }},
    {"Embedded",
     [](const fs::path& dir) { return std::make_unique<EmbeddedTreeDatabase>(dir / "scores.db"); }},
};

class TreeDatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  TreeDatabaseTest() : database(GetParam().make(dir.path())), root(*database) { Log::capture(); }
  ~TreeDatabaseTest() override {
    database.reset();
    Log::stop_capture();
  }

  // Frames until nothing is outstanding (bounded: a stuck backend fails the test, not hangs it).
  void settle() {
    for (int frame = 0; frame < 2000 && database->busy(); ++frame) {
      database->deliver();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(database->busy()) << "the backend never answered";
  }

  struct Read {
    bool arrived = false;
    bool ok = false;
    DataSnapshot snapshot;
  };
  Read read(const DatabaseQuery& query) {
    Read result;
    query.GetValueAsync([&](bool ok, const DataSnapshot& snapshot) {
      result = {true, ok, snapshot};
    });
    settle();
    return result;
  }
  Read top(int count) { return read(table().OrderByChild("S").LimitToLast(count)); }
  DatabaseReference table() const { return root.Child("Leaderboard Scores"); }
  void put(const std::string& key, int64_t score) {
    table().Child(key).Child("S").SetValueAsync(score);
  }

  static std::vector<std::string> keys(const DataSnapshot& snapshot) {
    std::vector<std::string> out;
    for (const DataSnapshot& child : snapshot.Children()) out.push_back(child.Key());
    return out;
  }

  TempDir dir;
  std::unique_ptr<TreeDatabase> database;
  DatabaseReference root;
};

struct OrderCase {
  const char* name;
  std::vector<std::pair<std::string, int>> players;
  int limit;
  std::vector<std::string> expected;  // ascending, as the query orders
};

TEST_P(TreeDatabaseTest, OrderedLimitedReadsKeepTheHighestInAscendingOrder) {
  std::vector<std::pair<std::string, int>> fifteen;
  std::vector<std::string> top_ten;
  for (int i = 0; i < 15; ++i) fifteen.emplace_back("p" + std::to_string(i), (i * 7) % 15 * 10);
  for (int score = 50; score < 150; score += 10)
    for (int i = 0; i < 15; ++i)
      if ((i * 7) % 15 * 10 == score) top_ten.push_back("p" + std::to_string(i));
  const OrderCase cases[] = {
      {"empty table", {}, 10, {}},
      {"fewer than the limit", {{"b", 30}, {"a", 10}, {"c", 20}}, 10, {"a", "c", "b"}},
      {"fifteen players", fifteen, 10, top_ten},
      {"ties by key", {{"b", 5}, {"a", 5}, {"c", 1}}, 2, {"a", "b"}},
      {"negative and large", {{"x", -3}, {"y", 2147483647}, {"z", 0}}, 3, {"x", "z", "y"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a table of its own.
    const DatabaseReference table = root.Child(c.name);
    for (const auto& [key, score] : c.players) table.Child(key).Child("S").SetValueAsync(score);
    const Read result = read(table.OrderByChild("S").LimitToLast(c.limit));
    ASSERT_TRUE(result.arrived);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(keys(result.snapshot), c.expected);
    EXPECT_EQ(result.snapshot.ChildrenCount(), static_cast<int>(c.expected.size()));
  }
}

TEST_P(TreeDatabaseTest, ChildrenWithoutTheOrderedChildComeFirst) {
  put("scored", 5);
  table().Child("halfway").Child("C").SetValueAsync(3);
  EXPECT_EQ(keys(top(10).snapshot), (std::vector<std::string>{"halfway", "scored"}));
  EXPECT_EQ(keys(top(1).snapshot), (std::vector<std::string>{"scored"}));
}

TEST_P(TreeDatabaseTest, OverwritingReplacesTheValuesAndAddsNoChild) {
  const DatabaseReference entry = table().Child("Ann,AMAAmVwK3Ag=");
  entry.Child("S").SetValueAsync(100);
  entry.Child("C").SetValueAsync(4);
  entry.Child("S").SetValueAsync(250);
  entry.Child("C").SetValueAsync(7);
  const Read result = top(10);
  ASSERT_EQ(result.snapshot.ChildrenCount(), 1);
  const DataSnapshot child = result.snapshot.Children()[0];
  EXPECT_EQ(child.Key(), "Ann,AMAAmVwK3Ag=");
  EXPECT_EQ(child.Value(), Json({{"C", 7}, {"S", 250}}));

  // Setting a node replaces everything below it; setting below a value makes it a node again.
  entry.SetValueAsync(9);
  EXPECT_EQ(read(table().OrderByChild("S")).snapshot.Child("Ann,AMAAmVwK3Ag=").Value(), Json(9));
  entry.Child("S").SetValueAsync(1);
  EXPECT_EQ(read(table().OrderByChild("S")).snapshot.Child("Ann,AMAAmVwK3Ag=").Value(),
            Json({{"S", 1}}));
}

TEST_P(TreeDatabaseTest, HostileKeysAddressOnlyTheirOwnEntry) {
  const std::vector<std::string> hostile = {
      "a/b",
      "a",
      "../a",
      "a%2Fb",
      "%",
      "%zz",
      "S",
      "+/=",
      "x.y",
      "#$[]",
      "\"quoted\"",
      "'",
      "sp ace",
      "tab\there",
      "Zoë,+/==",
      "名前,AMA=",
      "a/S",
      "Leaderboard Scores",
      "..",
      ".",
      "back\\sl",
      "x\n",
      "\xF0\x9F\x8E\xA8",
      "a/b/c",
  };
  for (size_t i = 0; i < hostile.size(); ++i) put(hostile[i], static_cast<int64_t>(i) + 1);
  const Read result = top(100);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.snapshot.ChildrenCount(), static_cast<int>(hostile.size()));
  for (size_t i = 0; i < hostile.size(); ++i) {
    SCOPED_TRACE(hostile[i]);
    EXPECT_EQ(result.snapshot.Child(hostile[i]).Value(), Json({{"S", i + 1}}));
  }
  // In ascending score order, the order they were written in.
  EXPECT_EQ(keys(result.snapshot), hostile);
}

TEST_P(TreeDatabaseTest, AnswersArriveFromTheFrameLoopNeverInsideTheCall) {
  bool status_arrived = false, read_arrived = false;
  database->check_dependencies([&](DependencyStatus status) {
    status_arrived = true;
    EXPECT_EQ(status, DependencyStatus::Available);
  });
  table().OrderByChild("S").LimitToLast(10).GetValueAsync(
      [&](bool ok, const DataSnapshot& snapshot) {
        read_arrived = true;
        EXPECT_TRUE(ok);
        EXPECT_EQ(snapshot.ChildrenCount(), 0);
      });
  EXPECT_FALSE(status_arrived);
  EXPECT_FALSE(read_arrived);
  settle();
  EXPECT_TRUE(status_arrived);
  EXPECT_TRUE(read_arrived);
}

TEST_P(TreeDatabaseTest, EmptyKeysAreNeverWritten) {
  table().Child("").Child("S").SetValueAsync(5);
  EXPECT_EQ(Log::count(Log::Level::Error, "empty key"), 1);
  EXPECT_EQ(top(10).snapshot.ChildrenCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, TreeDatabaseTest, ::testing::ValuesIn(kBackends),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EmbeddedTreeDatabaseTest, TheTableOutlivesTheDatabaseObject) {
  TempDir dir;
  const fs::path file = dir.path() / "scores.db";
  {
    EmbeddedTreeDatabase database(file);
    DatabaseReference(database).Child("T").Child("bob").Child("S").SetValueAsync(42);
  }  // closing finishes the write
  EmbeddedTreeDatabase reopened(file);
  bool arrived = false;
  DatabaseReference(reopened).Child("T").OrderByChild("S").LimitToLast(1).GetValueAsync(
      [&](bool ok, const DataSnapshot& snapshot) {
        arrived = ok;
        EXPECT_EQ(snapshot.Child("bob").Child("S").Value(), Json(42));
      });
  reopened.wait_until_idle();
  reopened.deliver();
  EXPECT_TRUE(arrived);
}

TEST(EmbeddedTreeDatabaseTest, WaitingForAnswersLeavesThemReadyForTheNextDelivery) {
  TempDir dir;
  EmbeddedTreeDatabase database(dir.path() / "scores.db");
  DatabaseReference(database).Child("T").Child("ann").Child("S").SetValueAsync(7);
  bool arrived = false;
  DatabaseReference(database).Child("T").OrderByChild("S").LimitToLast(1).GetValueAsync(
      [&](bool ok, const DataSnapshot& snapshot) {
        arrived = ok;
        EXPECT_EQ(snapshot.Child("ann").Child("S").Value(), Json(7));
      });
  EXPECT_TRUE(database.wait_for_answers(std::chrono::seconds(10)));
  database.deliver();
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(database.busy());
}

TEST(EmbeddedTreeDatabaseTest, AnAnswerGoesOutNoEarlierThanTheFrameAfterItWasAsked) {
  TempDir dir;
  EmbeddedTreeDatabase database(dir.path() / "scores.db");
  database.wait_until_idle();
  database.deliver();  // the opening's log line
  bool arrived = false;
  database.check_dependencies([&](DependencyStatus) { arrived = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time to answer
  database.deliver();                                           // the frame that asked
  EXPECT_FALSE(arrived);
  for (int frame = 0; frame < 5000 && !arrived; ++frame) {
    database.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(arrived);
}

TEST(EmbeddedTreeDatabaseTest, ADamagedFileIsSetAsideAndAFreshTableStarted) {
  TempDir dir;
  const fs::path file = dir.path() / "scores.db";
  std::ofstream(file) << std::string(4096, 'x');
  Log::capture();
  EmbeddedTreeDatabase database(file);
  DependencyStatus status = DependencyStatus::Refused;
  database.check_dependencies([&](DependencyStatus s) { status = s; });
  database.wait_until_idle();
  database.deliver();
  EXPECT_EQ(status, DependencyStatus::Available);
  EXPECT_TRUE(fs::exists(file.string() + ".damaged"));
  EXPECT_EQ(Log::count(Log::Level::Error, "moved it to"), 1);
  Log::stop_capture();
}

TEST(KeyEscapeTest, EscapedKeysAreOneSegmentAndComeBackExactly) {
  const struct {
    std::string key, escaped;
  } cases[] = {
      {"Bob,AMAAmVwK3Ag=", "Bob%2CAMAAmVwK3Ag%3D"},
      {"a/b", "a%2Fb"},
      {"Az09-._~", "Az09-._~"},
      {"%2F", "%252F"},
      {"é", "%C3%A9"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_key(c.key), c.escaped);
    EXPECT_EQ(unescape_key(c.escaped), c.key);
  }
  for (const char* invalid : {"%", "%2", "%zz", "a/b", "a b"})
    EXPECT_EQ(unescape_key(invalid), std::nullopt) << invalid;
}

}  // namespace
}  // namespace engine
