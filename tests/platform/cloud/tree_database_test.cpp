/*
 * Holds the local tree databases to one contract and then tests the embedded one's file handling.
 * The parameterised tests run on the scripted and the embedded backend alike: they write and query
 * through references, and settle() calls deliver() until the callbacks have run. The embedded
 * tests work on real files and cover reopening, damaged tables, locks held by others, stray logs
 * and file modes. They mostly replace the frame loop by wait_until_idle() followed by one
 * deliver(). Closing a database finishes its writes, so the scopes around database objects decide
 * when a file may be read or replaced.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
  // Makes a fresh backend; the folder matters just to the embedded one, which puts its file there.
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
    // Closed while the log is still captured and the folder still exists; dir is destroyed after
    // this body.
    database.reset();
    Log::stop_capture();
  }

  // Frames until nothing is outstanding (bounded: a stuck backend fails the test, not hangs it).
  void settle() {
    // At least two seconds in all, at 1 ms or more per frame.
    for (int frame = 0; frame < 2000 && database->busy(); ++frame) {
      database->deliver();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(database->busy()) << "the backend never answered";
  }

  // arrived and ok are separate so that a read that was answered with a failure differs from one
  // that was never answered.
  struct Read {
    bool arrived = false;
    bool ok = false;
    DataSnapshot snapshot;
  };
  // The callback writes into a local variable, so settle() has to bring the answer before this
  // returns.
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

  // The order of these three matters: members are initialised as declared, the backend is made
  // inside dir, and root refers to the backend.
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
  // 7 and 15 share no factor, so the fifteen scores are 0 to 140 in steps of ten, each given once
  // and out of order: p0 has 0, p1 has 70, p2 has 140, p3 has 60.
  for (int i = 0; i < 15; ++i) fifteen.emplace_back("p" + std::to_string(i), (i * 7) % 15 * 10);
  // Builds the expected answer by looking for the owner of each score from 50 to 140: p5 comes
  // first with 50 and p2 last with 140. The five scores below 50 fall outside the limit.
  for (int score = 50; score < 150; score += 10)
    for (int i = 0; i < 15; ++i)
      if ((i * 7) % 15 * 10 == score) top_ten.push_back("p" + std::to_string(i));
  // In the row of ties, b is written before a yet a comes first: equal scores go by key, not by
  // time of writing. The limit of 2 drops c, the lowest.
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

// A child that has no S ranks below every score, so it leads the ascending list and is the first
// to go when the limit is 1.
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
  // ordered_json compares members in sequence too, so C has to come before S here although S was
  // written first.
  EXPECT_EQ(child.Value(), Json({{"C", 7}, {"S", 250}}));

  // Setting a node replaces everything below it; setting below a value makes it a node again.
  entry.SetValueAsync(9);
  EXPECT_EQ(read(table().OrderByChild("S")).snapshot.Child("Ann,AMAAmVwK3Ag=").Value(), Json(9));
  entry.Child("S").SetValueAsync(1);
  // The 9 is gone, and so is the C of 7 from before it: setting the node to a value had already
  // dropped its children.
  EXPECT_EQ(read(table().OrderByChild("S")).snapshot.Child("Ann,AMAAmVwK3Ag=").Value(),
            Json({{"S", 1}}));
}

TEST_P(TreeDatabaseTest, HostileKeysAddressOnlyTheirOwnEntry) {
  // Several keys are chosen to collide if a path were joined unescaped: S below "a" would be the
  // same path as the key "a/S", and "a/b" would meet "a%2Fb" if the percent sign were not escaped.
  // Others equal names used by the tree itself, such as "S" and the table's own name.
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
  // Scores run from 1 upwards without a tie, so the score order is the order of the list.
  for (size_t i = 0; i < hostile.size(); ++i) put(hostile[i], static_cast<int64_t>(i) + 1);
  // The limit lies well above the number of keys, so a missing entry means a collision and not a
  // cut.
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

// The scripted backend needs no file and could answer at once; it must hold its answers back until
// deliver() just as the embedded one does.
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

// The empty key is in the middle of the path, not at its end: the whole write is dropped with one
// error line, and no child appears in the table.
TEST_P(TreeDatabaseTest, EmptyKeysAreNeverWritten) {
  table().Child("").Child("S").SetValueAsync(5);
  EXPECT_EQ(Log::count(Log::Level::Error, "empty key"), 1);
  EXPECT_EQ(top(10).snapshot.ChildrenCount(), 0);
}

// GoogleTest builds test names from this, so a backend's name must be unique and consist of
// letters and digits.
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
  // arrived takes the value of ok, so the check at the end asks for a successful read and not just
  // any answer.
  DatabaseReference(reopened).Child("T").OrderByChild("S").LimitToLast(1).GetValueAsync(
      [&](bool ok, const DataSnapshot& snapshot) {
        arrived = ok;
        EXPECT_EQ(snapshot.Child("bob").Child("S").Value(), Json(42));
      });
  // After this wait a single deliver() is enough. Without a wait, the first deliver() after the
  // request holds the answer back, as the test of the frame after asking shows.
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
  // True means that the answers came within the ten seconds.
  EXPECT_TRUE(database.wait_for_answers(std::chrono::seconds(10)));
  database.deliver();
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(database.busy());
}

TEST(EmbeddedTreeDatabaseTest, AnAnswerGoesOutNoEarlierThanTheFrameAfterItWasAsked) {
  TempDir dir;
  EmbeddedTreeDatabase database(dir.path() / "scores.db");
  // Clears away the opening's work first, so that the next deliver() is the first one since the
  // check was asked.
  database.wait_until_idle();
  database.deliver();  // the opening's log line
  bool arrived = false;
  database.check_dependencies([&](DependencyStatus) { arrived = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // time to answer
  database.deliver();                                           // the frame that asked
  EXPECT_FALSE(arrived);
  // Not a single further call but a bounded loop: the test fixes the earliest frame for the
  // answer, not the exact one.
  for (int frame = 0; frame < 5000 && !arrived; ++frame) {
    database.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(arrived);
}

// A file that cannot be opened gives an empty string, so callers that need its content check for
// that.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// bytes are written when this returns.
void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Sorted because a directory is listed in no fixed order, and the tests pick files by index.
std::vector<fs::path> files_starting_with(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

// The embedded table as the game sees it at start: the dependency check, then the top scores.
struct Opened {
  // Starts as a failure, as does read, so answers that never came cannot pass for success.
  DependencyStatus status = DependencyStatus::Refused;
  bool read = false;
  std::vector<std::pair<std::string, int64_t>> scores;  // ascending
};
// Both requests are asked before the wait, and one deliver() then runs both callbacks, which write
// into the local result. Every child of T has to hold a number under S, since get<int64_t>()
// throws on anything else.
Opened open_and_read(EmbeddedTreeDatabase& database) {
  Opened opened;
  database.check_dependencies([&](DependencyStatus s) { opened.status = s; });
  DatabaseReference(database).Child("T").OrderByChild("S").LimitToLast(1000).GetValueAsync(
      [&](bool ok, const DataSnapshot& snapshot) {
        opened.read = ok;
        for (const DataSnapshot& child : snapshot.Children())
          opened.scores.emplace_back(child.Key(), child.Child("S").Value().get<int64_t>());
      });
  database.wait_until_idle();
  database.deliver();
  return opened;
}

// Adding 1000 gives the names equal length, so their key order is also their score order. The
// database closes on return, which finishes the writes and leaves the file ready to be read.
void write_scores(const fs::path& file, int players) {
  EmbeddedTreeDatabase database(file);
  for (int i = 0; i < players; ++i)
    DatabaseReference(database)
        .Child("T")
        .Child("player" + std::to_string(1000 + i))
        .Child("S")
        .SetValueAsync(i);
}

// A table that only a look at every page finds damaged: one of its pages garbled.
std::string garbled_page(const fs::path& dir) {
  // Its name does not begin with "scores.db", so it stays out of the listings made by that prefix.
  // The damage is done to the bytes in memory; source.db itself stays sound and can be written
  // again in the second round.
  const fs::path file = dir / "source.db";
  write_scores(file, 400);
  std::string bytes = read_file(file);
  EXPECT_GE(bytes.size(), 4u * 4096);
  // Covers bytes 8292 to 12287, the third page of 4096 except for its first 100 bytes. The file's
  // header on the first page stays intact, so the file still looks like a database when it is
  // opened.
  for (size_t i = 2 * 4096 + 100; i < 3 * 4096; ++i) bytes[i] = char(0xA5);
  return bytes;
}

TEST(EmbeddedTreeDatabaseTest, ADamagedTableIsSetAsideUnderANameNeverUsedBefore) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> contents;
  };
  const Case cases[] = {
      {"not a database", [](const fs::path&) { return std::string(4096, 'x'); }},
      {"a garbled page", garbled_page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "scores.db";
    Log::capture();
    // Twice: the second damaged table is kept beside the first, which stays as it was.
    std::vector<std::string> damaged;
    for (int round = 0; round < 2; ++round) {
      // The second round appends one 'z', which makes the two damaged files differ; otherwise the
      // comparisons at the end could not tell which one was kept where.
      damaged.push_back(c.contents(dir.path()) + std::string(round, 'z'));
      write_file(file, damaged.back());
      Log::clear_captured();
      // Lives for one round, so it is closed before the next round writes over its file.
      EmbeddedTreeDatabase database(file);
      const Opened opened = open_and_read(database);
      EXPECT_EQ(opened.status, DependencyStatus::Available);
      EXPECT_TRUE(opened.read);
      EXPECT_TRUE(opened.scores.empty());
      EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
      EXPECT_EQ(Log::count(Log::Level::Error, "moved it to"), 1);
      // The fresh table takes scores.
      DatabaseReference(database).Child("T").Child("ann").Child("S").SetValueAsync(5);
      database.wait_until_idle();
      database.deliver();
      // Still the one line from opening: neither the new write nor its delivery added an error.
      EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
    }
    const auto kept = files_starting_with(dir.path(), "scores.db.damaged-");
    ASSERT_EQ(kept.size(), 2u);
    // Relies on the names sorting in the order in which they were made.
    EXPECT_TRUE(read_file(kept[0]) == damaged[0]) << "the first damaged table was replaced";
    EXPECT_TRUE(read_file(kept[1]) == damaged[1]);
    Log::stop_capture();
  }
}

// A sound table that cannot be written now is never set aside: it is read as it is and
// written again once it can be.
TEST(EmbeddedTreeDatabaseTest, ATableLockedByAnotherProgramIsKeptAndWrittenOnceFree) {
  TempDir dir;
  const fs::path file = dir.path() / "scores.db";
  write_scores(file, 3);
  const std::string before = read_file(file);
  Log::capture();
  {
    // Another program holds the file locked for as long as it is open.
    sqlite3* other = nullptr;
    // A second SQLite connection plays the other program; its open exclusive transaction keeps
    // others from writing the file.
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EmbeddedTreeDatabase database(file);
    const Opened opened = open_and_read(database);
    EXPECT_FALSE(opened.read);
    // One line covers both the check and the read, and the write below adds none: the cause is
    // reported once, not per request.
    EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
    EXPECT_EQ(Log::count(Log::Level::Error, "cannot be written now"), 1);
    DatabaseReference(database).Child("T").Child("ann").Child("S").SetValueAsync(5);
    database.wait_until_idle();
    database.deliver();
    EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
    // Ending the transaction is not enough, as the exclusive locking mode keeps the lock until the
    // connection closes.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    DatabaseReference(database).Child("T").Child("bob").Child("S").SetValueAsync(7);
    const Opened later = open_and_read(database);
    EXPECT_TRUE(later.read);
    // Three players from write_scores() and bob. The write for ann, made while the file was
    // locked, is not made up for later.
    EXPECT_EQ(later.scores.size(), 4u);
    EXPECT_EQ(later.scores.back(), std::make_pair(std::string("bob"), int64_t{7}));
    EXPECT_EQ(Log::count(Log::Level::Info, "can be written again"), 1);
  }
  // The dot at the end of the prefix matches the names given to tables and logs set aside, but not
  // SQLite's own "-wal" and "-shm" files.
  EXPECT_TRUE(files_starting_with(dir.path(), "scores.db.").empty());
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
  Log::stop_capture();
}

// Writes a table in a child process that is killed before it closes it: its log stays.
std::string killed_writer(const fs::path& file, const std::string& player, int64_t score) {
  // No database may be open in this process at this point: a SQLite connection must not be carried
  // across fork(). The callers close theirs in a block of its own first.
  pid_t child = fork();
  if (child == 0) {
    {
      EmbeddedTreeDatabase database(file);
      DatabaseReference(database).Child("T").Child(player).Child("S").SetValueAsync(score);
      // The write has to be in the log before the process dies, or there would be nothing to find.
      database.wait_until_idle();
      // SIGKILL cannot be caught, so the destructor does not run and SQLite never gets to merge
      // the log into the file and delete it, as it does on a clean close.
      kill(getpid(), SIGKILL);
    }
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  // Confirms that the child died by the signal and did not exit by itself.
  EXPECT_TRUE(WIFSIGNALED(status));
  return read_file(file.string() + "-wal");
}

TEST(EmbeddedTreeDatabaseTest, OnlyTheTablesOwnLogIsTaken) {
  TempDir dir;
  const fs::path file = dir.path() / "scores.db";
  write_scores(file, 2);  // player1000: 0, player1001: 1
  Log::capture();

  // The table's own log, from a run killed after its write: taken, nothing lost.
  EXPECT_FALSE(killed_writer(file, "ann", 50).empty());
  {
    EmbeddedTreeDatabase database(file);
    const Opened opened = open_and_read(database);
    // The two written at the start and ann, whose score was still in the log when the process was
    // killed.
    ASSERT_EQ(opened.scores.size(), 3u);
    EXPECT_EQ(opened.scores.back(), std::make_pair(std::string("ann"), int64_t{50}));
    EXPECT_EQ(Log::count(Log::Level::Error, ""), 0);
  }
  // Another table's log dropped beside it: kept aside byte for byte, the scores stay.
  const std::string stray = killed_writer(dir.path() / "other.db", "mallory", 2147483647);
  ASSERT_FALSE(stray.empty());
  // The database of the block above is closed by now, so the stray log takes the place where the
  // next opening looks for the table's own.
  write_file(file.string() + "-wal", stray);
  Log::clear_captured();
  {
    EmbeddedTreeDatabase database(file);
    const Opened opened = open_and_read(database);
    EXPECT_EQ(opened.status, DependencyStatus::Available);
    ASSERT_EQ(opened.scores.size(), 3u);
    EXPECT_EQ(opened.scores.back(), std::make_pair(std::string("ann"), int64_t{50}));
    EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
    EXPECT_EQ(Log::count(Log::Level::Error, "its log belongs to another database"), 1);
  }
  const auto kept = files_starting_with(dir.path(), "scores.db.stray-log-");
  ASSERT_EQ(kept.size(), 2u);  // the table as it was, and the log
  // Of two names where one is the other plus "-wal", the shorter sorts first; the kept table and
  // log thus still belong together by name.
  EXPECT_EQ(kept[1], kept[0].string() + "-wal");
  EXPECT_TRUE(read_file(kept[1]) == stray) << "the kept log differs";
  Log::stop_capture();
}

TEST(EmbeddedTreeDatabaseTest, TheTableAndItsLogAreTheUsersAlone) {
  TempDir dir;
  // The folder "data" does not exist yet, so the database has to create it, with the right mode.
  const fs::path file = dir.path() / "data" / "scores.db";
  // With the mask at zero nothing is taken off the modes asked for, so a file that relied on the
  // user's mask would show up as open to others.
  const mode_t old_mask = ::umask(0);
  {
    EmbeddedTreeDatabase database(file);
    DatabaseReference(database).Child("T").Child("ann").Child("S").SetValueAsync(5);
    database.wait_until_idle();
    // Checked while the database is open, because SQLite removes the "-wal" and "-shm" files on a
    // clean close.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat info {};
      ASSERT_EQ(::stat((file.string() + suffix).c_str(), &info), 0) << suffix;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
    struct stat folder {};
    ASSERT_EQ(::stat(file.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
  }
  ::umask(old_mask);
}

TEST(KeyEscapeTest, EscapedKeysAreOneSegmentAndComeBackExactly) {
  // Letters, digits and "-._~" stay as they are; any other byte becomes a percent sign and two hex
  // digits. That works on UTF-8 bytes and not on characters, so "é" turns into two escapes.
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
  // Besides broken escapes this refuses a raw slash or space: escape_key() never leaves those in,
  // so such text cannot be an escaped key.
  for (const char* invalid : {"%", "%2", "%zz", "a/b", "a b"})
    EXPECT_EQ(unescape_key(invalid), std::nullopt) << invalid;
}

}  // namespace
}  // namespace engine
