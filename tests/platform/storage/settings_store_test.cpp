/*
 * Tests the stores that keep the game's settings as whole numbers and texts under exact keys. One
 * set of typed tests holds the memory, SQLite and background stores to the same rules. Further
 * tests put the SQLite file through killed processes, locks held by another connection, values of
 * other types and grouped commits. The last part opens the store as the game does, through
 * open_settings_store, which picks the folder, sets a damaged file aside and falls back to memory
 * when no file can be used. Many tests write through one store, close it and read the file through
 * another, so the scopes that end a store's life matter.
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
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/level/game_identity.h"
#include "platform/core/log.h"
#include "platform/sqlite/background_settings_store.h"
#include "platform/sqlite/sqlite_settings_store.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/open_settings_store.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Status = SqliteSettingsStore::OpenStatus;

// A fresh folder per test, removed afterwards.
class TempDir : public testing_support::TempDir {
 public:
  TempDir() : testing_support::TempDir("rp-settings") {}
};

// Sets or unsets one environment variable, restoring it at the end of the scope.
class ScopedEnv {
 public:
  // Just the pointer to the name is kept, so the name has to outlive this object; the string
  // literals used here do.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    set(value);
  }
  ~ScopedEnv() { set(old_); }
  void set(const std::optional<std::string>& value) {
    // The 1 tells setenv to replace a value that is already set. No value at all means unset,
    // which is different from setting an empty one.
    value ? setenv(name_, value->c_str(), 1) : unsetenv(name_);
  }

 private:
  const char* name_;
  // Stays empty when the variable was not set before, and then the destructor unsets it again.
  std::optional<std::string> old_;
};

// A file that can't be opened reads as an empty string, so tests that go on to index into the
// bytes check the size first.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& file, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // next reader finds the bytes in place.
  std::ofstream(file, std::ios::binary) << bytes;
}

// Directory entries come in no fixed order; a caller that compares positions has to sort the
// result.
std::vector<fs::path> files_starting_with(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  return found;
}

std::unique_ptr<SqliteSettingsStore> open_file(const fs::path& file) {
  auto opened = SqliteSettingsStore::open(file);
  // A store that opened with some other status is a test failure too, and the reason is printed
  // with it.
  EXPECT_EQ(opened.status, Status::Opened) << opened.reason;
  return std::move(opened.store);
}

// A second connection to the file, as another program would have.
class RawDatabase {
 public:
  // The connection closes with the object. Used as a temporary, as in RawDatabase(file).exec(...),
  // it is open for that one statement; a named one can hold a lock across several.
  explicit RawDatabase(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
  ~RawDatabase() { sqlite3_close(db_); }
  // Returns SQLite's result code, so a caller can tell a refused statement from one that worked.
  int exec(const std::string& sql) {
    return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

// Keys that would collide or break the table if they were spliced into SQL or matched loosely.
const std::vector<std::string> kAwkwardKeys = {
    "",
    "Status-ball",
    "status-ball",
    "Status-ball ",
    "it's",
    "say \"hi\"",
    "x'); DROP TABLE settings; --",
    "k'; DELETE FROM settings; SELECT '",
    "%",
    "_",
    "?1",
    std::string("nul\0a", 5),
    std::string("nul\0b", 5),
    "Länder ✓",
};

// ---- The contract, over every store ----

template <class Store>
class SettingsStoreContract : public ::testing::Test {
 protected:
  SettingsStoreContract() {
    // The typed tests run this constructor once for each store type. The background store is a
    // layer over a SQLite store, so it is handed an open one, and the memory store needs no file.
    if constexpr (std::is_same_v<Store, SqliteSettingsStore>)
      store_ = open_file(dir_.path() / "settings.db");
    else if constexpr (std::is_same_v<Store, BackgroundSettingsStore>)
      store_ = std::make_unique<Store>(open_file(dir_.path() / "settings.db"));
    else
      store_ = std::make_unique<Store>();
  }
  // Declared before the store so that it is destroyed after it: the database is closed by the time
  // its folder is removed.
  TempDir dir_;
  std::unique_ptr<SettingsStore> store_;
};

using StoreTypes =
    ::testing::Types<MemorySettingsStore, SqliteSettingsStore, BackgroundSettingsStore>;
TYPED_TEST_SUITE(SettingsStoreContract, StoreTypes);

TYPED_TEST(SettingsStoreContract, AbsentKeyReadsFallback) {
  SettingsStore& store = *this->store_;
  EXPECT_EQ(store.get_int("CountryPrefString"), 0);
  EXPECT_EQ(store.get_int("CountryPrefString", -1), -1);
  EXPECT_EQ(store.get_string("Username"), "");
  EXPECT_EQ(store.get_string("Username", "none"), "none");
  EXPECT_FALSE(store.has_key("GDPR"));
  // Deleting a key that isn't there is allowed and changes nothing.
  store.delete_key("GDPR");
  EXPECT_FALSE(store.has_key("GDPR"));
}

TYPED_TEST(SettingsStoreContract, ValuesReadBackExactly) {
  SettingsStore& store = *this->store_;
  for (int32_t value :
       {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    store.set_int("Coins", value);
    // The fallback 12345 is not among the values written, so a lost value can't pass for a stored
    // one.
    EXPECT_EQ(store.get_int("Coins", 12345), value);
  }
  // One text has a zero byte in the middle, which cuts it short if it is handled as a C string,
  // and the longest is far larger than one database page.
  for (const std::string& value :
       {std::string(), std::string("Bob,AMAAmVwK3Ag="), std::string("Zoë ✓ 名前"),
        std::string("a\0b", 3), std::string(100000, 'x')}) {
    store.set_string("Username", value);
    EXPECT_EQ(store.get_string("Username", "fallback"), value);
    EXPECT_TRUE(store.has_key("Username"));
  }
  // A stored empty text is still a value: the key exists and the fallback isn't used.
  store.set_string("Empty", std::string_view{});
  EXPECT_TRUE(store.has_key("Empty"));
  EXPECT_EQ(store.get_string("Empty", "fallback"), "");
}

TYPED_TEST(SettingsStoreContract, KeyHoldsOneValueOfOneType) {
  SettingsStore& store = *this->store_;
  store.set_int("LastRewardTime", 5);
  store.set_string("LastRewardTime", "2024-01-01 00:00:00");
  // The later write replaces both value and type. Reading the key as the other type gives the
  // fallback and converts nothing.
  EXPECT_EQ(store.get_int("LastRewardTime", -1), -1);
  EXPECT_EQ(store.get_string("LastRewardTime"), "2024-01-01 00:00:00");

  store.set_int("LastRewardTime", 6);
  EXPECT_EQ(store.get_string("LastRewardTime", "fallback"), "fallback");
  EXPECT_EQ(store.get_int("LastRewardTime"), 6);
  EXPECT_TRUE(store.has_key("LastRewardTime"));
}

TYPED_TEST(SettingsStoreContract, DeleteRemovesOnlyThatKey) {
  SettingsStore& store = *this->store_;
  store.set_string("LastRewardTime", "yesterday");
  store.set_int("CoinsPrefString", 40);
  store.delete_key("LastRewardTime");
  EXPECT_FALSE(store.has_key("LastRewardTime"));
  EXPECT_EQ(store.get_string("LastRewardTime", "none"), "none");
  EXPECT_EQ(store.get_int("CoinsPrefString"), 40);

  // A deleted key can be used again, even with a value of a different type from the one it had.
  store.set_int("LastRewardTime", 1);
  EXPECT_EQ(store.get_int("LastRewardTime"), 1);
}

TYPED_TEST(SettingsStoreContract, KeysAreExactText) {
  SettingsStore& store = *this->store_;
  // Each key stores its own index, so if two keys were taken for one, the earlier would read back
  // the later one's number.
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) store.set_int(kAwkwardKeys[i], int32_t(i));
  for (size_t i = 0; i < kAwkwardKeys.size(); ++i) {
    SCOPED_TRACE(kAwkwardKeys[i]);
    EXPECT_EQ(store.get_int(kAwkwardKeys[i], -1), int32_t(i));
  }
  EXPECT_EQ(store.get_int(std::string_view{}, -1), 0);  // same key as ""
  // Neither of these was written. The first is the start of a stored key, and the second is what
  // is left of two others when they are cut at their zero byte.
  EXPECT_FALSE(store.has_key("Status-"));
  EXPECT_FALSE(store.has_key("nul"));
}

// ---- The SQLite file ----

class SqliteSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::capture(); }
  void TearDown() override { Log::stop_capture(); }
  TempDir dir_;
  // Built from dir_, which therefore has to be declared before it.
  fs::path file_ = dir_.path() / "settings.db";
};

TEST_F(SqliteSettingsStoreTest, EverythingSurvivesReopen) {
  {
    auto store = open_file(file_);
    store->set_int("CoinsPrefString", 250);
    store->set_string("Username", "Bob,AMAAmVwK3Ag=");
    store->set_int("Retyped", 3);
    // A change of type has to reach the file as well: after reopening, the key reads as text and
    // its old number is gone.
    store->set_string("Retyped", "three");
    store->set_int("LastRewardTime", 1);
    store->delete_key("LastRewardTime");
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i)
      store->set_string(kAwkwardKeys[i], kAwkwardKeys[i]);
  }
  auto store = open_file(file_);
  EXPECT_EQ(store->get_int("CoinsPrefString"), 250);
  EXPECT_EQ(store->get_string("Username"), "Bob,AMAAmVwK3Ag=");
  EXPECT_EQ(store->get_string("Retyped"), "three");
  EXPECT_EQ(store->get_int("Retyped", -1), -1);
  EXPECT_FALSE(store->has_key("LastRewardTime"));
  for (const std::string& key : kAwkwardKeys) EXPECT_EQ(store->get_string(key), key);
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 0);
}

TEST_F(SqliteSettingsStoreTest, CrashRightAfterWritesKeepsThem) {
  // The store is a temporary, closed before the fork. An SQLite connection must not be carried
  // into a child process, so parent and child each open their own.
  open_file(file_)->set_int("LastRewardTime", 1);
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Opens the store directly and not through open_file, because a failed expectation in the
    // child would not show up in the parent's results.
    auto store = SqliteSettingsStore::open(file_).store;
    store->set_int("CoinsPrefString", 42);
    store->set_string("Username", "Ann,AMAAmVwK3Ag=");
    store->delete_key("LastRewardTime");
    // The values survive because each of the three changes was committed within its own call.
    kill(getpid(), SIGKILL);  // no destructor, no flush
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Shows that the child got as far as the kill; an early exit would not count as a signal.
  ASSERT_TRUE(WIFSIGNALED(status));

  auto store = open_file(file_);
  EXPECT_EQ(store->get_int("CoinsPrefString"), 42);
  EXPECT_EQ(store->get_string("Username"), "Ann,AMAAmVwK3Ag=");
  EXPECT_FALSE(store->has_key("LastRewardTime"));
}

// Written behind the caller: whatever was set before flush() returned is in the file, however
// soon the process is killed after it, and the values edited by other tools read as before.
TEST_F(SqliteSettingsStoreTest, WrittenInTheBackgroundAValueIsSavedOnceFlushHasReturned) {
  {
    auto store = open_file(file_);
    store->set_int("LastRewardTime", 1);
    store->set_string("Username", "Old");
  }
  // A fractional number is neither of the types the store hands out, so the key exists but reads
  // as the fallback.
  RawDatabase(file_).exec("INSERT INTO settings VALUES ('Edited', 2.5)");
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    BackgroundSettingsStore store(SqliteSettingsStore::open(file_).store);
    // The child can't report a failed check through the test framework, so it leaves with status
    // 3, which the parent prints.
    if (store.get_int("LastRewardTime") != 1 || store.get_string("Username") != "Old" ||
        !store.has_key("Edited") || store.get_int("Edited", -1) != -1)
      _exit(3);
    // The same key is written 61 times without waiting, and the last value, 60, has to be the one
    // in the file.
    for (int coins = 0; coins <= 60; ++coins) store.set_int("CoinsPrefString", coins);
    store.set_string("Username", "Ann,AMAAmVwK3Ag=");
    store.delete_key("LastRewardTime");
    for (size_t i = 0; i < kAwkwardKeys.size(); ++i) store.set_string(kAwkwardKeys[i], "v");
    store.flush();
    kill(getpid(), SIGKILL);  // no destructor
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child read back " << WEXITSTATUS(status);

  auto store = open_file(file_);
  EXPECT_EQ(store->get_int("CoinsPrefString"), 60);
  EXPECT_EQ(store->get_string("Username"), "Ann,AMAAmVwK3Ag=");
  EXPECT_FALSE(store->has_key("LastRewardTime"));
  EXPECT_EQ(store->get_string("Edited", "fallback"), "fallback");
  for (const std::string& key : kAwkwardKeys) EXPECT_EQ(store->get_string(key), "v");
}

TEST_F(SqliteSettingsStoreTest, WrittenInTheBackgroundABlockedWriteIsKeptAndSavedLater) {
  BackgroundSettingsStore store(open_file(file_));
  RawDatabase other(file_);
  // BEGIN IMMEDIATE takes the database's single write lock. Other connections can still read, but
  // their writes fail as busy until this one rolls back or commits.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
  store.set_int("CoinsPrefString", 7);
  store.flush();  // gives up after the busy time-out
  EXPECT_EQ(Log::count(Log::Level::Error, file_.string()), 1);
  EXPECT_TRUE(store.has_unsaved_changes());
  // The unsaved value is read back from the store itself, since the file doesn't have it yet.
  EXPECT_EQ(store.get_int("CoinsPrefString"), 7);

  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  store.flush();
  EXPECT_FALSE(store.has_unsaved_changes());
  // The first store is still open here, so the value comes from what flush committed and not from
  // a save made on closing.
  EXPECT_EQ(open_file(file_)->get_int("CoinsPrefString"), 7);
}

// Written behind the caller, or in the very call in a build without threads: either way the
// store's start is no fault, and nothing it logs reads like one.
TEST_F(SqliteSettingsStoreTest, WrittenInTheBackgroundTheStoreStartsWithNoFaultLogged) {
  {
    BackgroundSettingsStore store(open_file(file_));
    store.set_int("CoinsPrefString", 3);
  }
  EXPECT_EQ(open_file(file_)->get_int("CoinsPrefString"), 3);
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 0);
  EXPECT_EQ(Log::count(Log::Level::Info, "no writer thread"), 0);
}

// A run killed while folding its log into the file leaves pages of the file half written; the
// log still holds them whole, so the file is not damaged as SQLite reads it.
TEST_F(SqliteSettingsStoreTest, AFileHalfWrittenFromItsOwnLogIsNotDamaged) {
  // Closing the last connection makes SQLite fold its log into the main file and remove the log.
  open_file(file_)->set_int("LevelNumber", 1);  // the table's page is in the file itself
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    auto store = SqliteSettingsStore::open(file_).store;
    store->set_int("CoinsPrefString", 42);
    // The kill skips that folding, so the child's commit stays in the log, together with a whole
    // copy of the page it changed.
    kill(getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::string bytes = read_file(file_);
  // The offsets below count on pages of 4096 bytes: at least two must be there, and the second
  // holds the table.
  ASSERT_GE(bytes.size(), 8192u);
  // Overwrites the second page except for its first 8 bytes, as a write broken off part way would
  // leave it.
  for (size_t i = 4096 + 8; i < 8192; ++i) bytes[i] = char(0xA5);
  write_file(file_, bytes);

  auto store = open_file(file_);
  EXPECT_EQ(store->get_int("CoinsPrefString"), 42);
  // This value was in the file before the child ran. It is still readable because the log's copy
  // of the page holds the older rows too.
  EXPECT_EQ(store->get_int("LevelNumber"), 1);
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 0);
}

TEST_F(SqliteSettingsStoreTest, WriteBlockedByAnotherProgramIsKeptAndSavedLater) {
  auto store = open_file(file_);
  store->set_int("LastRewardTime", 1);
  RawDatabase other(file_);
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);

  store->set_int("CoinsPrefString", 7);
  store->set_string("Username", "Bob");
  store->delete_key("LastRewardTime");
  // Three changes were blocked, but they leave one error line between them, not one each.
  EXPECT_EQ(Log::count(Log::Level::Error, file_.string()), 1);
  EXPECT_TRUE(store->has_unsaved_changes());
  EXPECT_EQ(store->get_int("CoinsPrefString"), 7);
  // Reads answer with the pending changes, the deletion included, as if they had been saved.
  EXPECT_EQ(store->get_string("Username"), "Bob");
  EXPECT_FALSE(store->has_key("LastRewardTime"));

  ASSERT_EQ(other.exec("ROLLBACK"), SQLITE_OK);
  store->flush();
  EXPECT_FALSE(store->has_unsaved_changes());
  EXPECT_EQ(Log::count(Log::Level::Info, "saved"), 1);

  // The new store is opened before the assignment destroys the old one, so it sees what the flush
  // had already written.
  store = open_file(file_);
  EXPECT_EQ(store->get_int("CoinsPrefString"), 7);
  EXPECT_EQ(store->get_string("Username"), "Bob");
  EXPECT_FALSE(store->has_key("LastRewardTime"));
  // Still the one line from the blocked writes; saving them later and reopening add none.
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 1);
}

TEST_F(SqliteSettingsStoreTest, ValuesEditedByOtherToolsAreNotCoerced) {
  struct Case {
    const char* key;
    const char* sql_value;
    const char* as_string;
  };
  // Just the value held as text can be read as a string. The text 12 is not turned into a number
  // either, and 1099511627776 is 2 to the power of 40, too large for the 32-bit integers the store
  // returns.
  const Case cases[] = {
      {"digits", "'12'", "12"},
      {"real", "2.5", "fallback"},
      {"big", "1099511627776", "fallback"},
      {"blob", "x'00ff'", "fallback"},
      {"null", "NULL", "fallback"},
  };
  // Opened and closed once so that the store creates its table before the rows are inserted by
  // hand.
  open_file(file_).reset();
  RawDatabase other(file_);
  for (const Case& c : cases) {
    std::string sql =
        "INSERT INTO settings VALUES ('" + std::string(c.key) + "', " + c.sql_value + ")";
    ASSERT_EQ(other.exec(sql), SQLITE_OK);
  }
  auto store = open_file(file_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A row whose value is NULL still counts as a key that exists.
    EXPECT_TRUE(store->has_key(c.key));
    EXPECT_EQ(store->get_int(c.key, -1), -1);
    EXPECT_EQ(store->get_string(c.key, "fallback"), c.as_string);
  }
}

TEST_F(SqliteSettingsStoreTest, WritingTheStoredValueAgainTouchesNoFile) {
  auto store = open_file(file_);
  store->set_int("LevelNumber", 25);
  store->set_string("Username", "Ann");
  // The store keeps its own connection open, so closing this one doesn't fold the log away and the
  // log file is still there to be measured.
  RawDatabase(file_).exec("INSERT INTO settings VALUES ('Edited', 2.5)");
  const fs::path log = file_.string() + "-wal";
  struct Case {
    const char* what;
    std::function<void()> write;
    // Whether the log has to grow. In this journal mode a commit appends to the log, so an
    // unchanged size means that nothing was written.
    bool writes;
  } cases[] = {
      {"the same number", [&] { store->set_int("LevelNumber", 25); }, false},
      {"the same text", [&] { store->set_string("Username", "Ann"); }, false},
      {"a delete of what is not there", [&] { store->delete_key("Nothing"); }, false},
      {"another number", [&] { store->set_int("LevelNumber", 26); }, true},
      {"the number as text", [&] { store->set_string("LevelNumber", "26"); }, true},
      {"over a value of another tool's type", [&] { store->set_int("Edited", 0); }, true},
      {"a delete", [&] { store->delete_key("Username"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = fs::file_size(log);
    c.write();
    EXPECT_EQ(fs::file_size(log) > before, c.writes);
  }
  store = open_file(file_);
  EXPECT_EQ(store->get_string("LevelNumber"), "26");
  EXPECT_EQ(store->get_int("Edited", -1), 0);
  EXPECT_FALSE(store->has_key("Username"));
}

// A group of changes is one commit: the log grows by what one change makes it grow, not by
// one commit per change; a flush inside the group writes at once. Both file stores, the one
// written behind the caller as the game uses it.
TEST_F(SqliteSettingsStoreTest, AGroupOfChangesIsOneCommit) {
  const fs::path log = file_.string() + "-wal";
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "written behind" : "written at once");
    // Both rounds start without a file, so the sizes and values of the first can't leak into the
    // second.
    fs::remove(file_);
    fs::remove(log);
    std::unique_ptr<SettingsStore> store;
    if (behind)
      store = std::make_unique<BackgroundSettingsStore>(open_file(file_));
    else
      store = open_file(file_);
    store->set_int("LevelNumber", 1);
    store->flush();
    auto size = fs::file_size(log);
    store->set_int("LevelNumber", 2);
    store->flush();
    // The measure for what follows. The table is small enough to fit on one page, so a commit
    // costs the same whether it changes one row on that page or three.
    const auto one_commit = fs::file_size(log) - size;
    ASSERT_GT(one_commit, 0u);

    size = fs::file_size(log);
    {
      SettingsGroup pay(*store);
      store->set_int("TotalEarnings", 180);
      store->set_int("CoinsPrefString", 180);
      // Groups can be nested. The inner one closes first and must not commit by itself, or the log
      // would grow by more than one commit.
      SettingsGroup nested(*store);
      store->delete_key("LevelNumber");
      // Reads inside the group already see its changes, although the file has none of them.
      EXPECT_EQ(store->get_int("CoinsPrefString"), 180);
      EXPECT_FALSE(store->has_key("LevelNumber"));
      if (!behind) {
        EXPECT_EQ(fs::file_size(log), size) << "written before the group closed";
      }
    }
    store->flush();
    // Two numbers set and one key deleted, all for the price of the single change measured above.
    EXPECT_EQ(fs::file_size(log) - size, one_commit);

    if (!behind) {  // the same changes without a group: a commit each
      size = fs::file_size(log);
      store->set_int("TotalEarnings", 360);
      store->set_int("CoinsPrefString", 360);
      store->set_int("LevelNumber", 3);
      // The contrast that gives the group its worth: three changes outside one cost three commits.
      EXPECT_EQ(fs::file_size(log) - size, 3 * one_commit);
    }
    {
      SettingsGroup group(*store);
      store->set_int("LastRewardTime", 7);
      // Measured after the change was made, so the growth checked below comes from the flush
      // alone.
      size = fs::file_size(log);
      store->flush();
      EXPECT_EQ(fs::file_size(log) - size, one_commit) << "a flush in a group waits for nothing";
    }
    // Lets go of the file first, so that what is read next comes from the file and not from this
    // store.
    store.reset();
    auto reopened = open_file(file_);
    // The step to 360, and the new LevelNumber after the group had deleted it, happen just in the
    // round that writes at once; the other round ends with 180 and without that key.
    EXPECT_EQ(reopened->get_int("TotalEarnings"), behind ? 180 : 360);
    EXPECT_EQ(reopened->get_int("CoinsPrefString"), behind ? 180 : 360);
    EXPECT_EQ(reopened->get_int("LastRewardTime"), 7);
    EXPECT_EQ(reopened->has_key("LevelNumber"), !behind);
  }
  EXPECT_EQ(Log::count(Log::Level::Error, ""), 0);
}

// ---- Opening the game's settings file ----

class OpenSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::capture(); }
  void TearDown() override { Log::stop_capture(); }
  int errors() const { return Log::count(Log::Level::Error, ""); }

  TempDir dir_;
  // These three keep the machine's own settings out of the tests and put the home folder inside
  // the temporary one. They are undone in reverse order before dir_ is removed.
  ScopedEnv data_dir_env_{"RICOCHET_PAINT_DATA_DIR", std::nullopt};
  ScopedEnv xdg_env_{"XDG_DATA_HOME", std::nullopt};
  ScopedEnv home_env_{"HOME", (dir_.path() / "home").string()};
};

TEST_F(OpenSettingsStoreTest, FolderComesFromOptionsThenEnvironment) {
  const fs::path d = dir_.path();
  struct Case {
    const char* name;
    fs::path option;
    // No value stands for an unset variable and an empty text for one that is set to nothing; both
    // are passed over in favour of the next source.
    std::optional<std::string> data_dir, xdg;
    fs::path expected;
  };
  // The order is option, the game's own variable, the XDG folder, then the home folder. The first
  // source names the data folder itself, and so does the second, while the last two have the
  // game's folder name added.
  const Case cases[] = {
      {"option first", d / "opt", (d / "env").string(), (d / "xdg").string(),
       d / "opt/settings.db"},
      {"variable over xdg", {}, (d / "env").string(), (d / "xdg").string(), d / "env/settings.db"},
      {"xdg", {}, std::nullopt, (d / "xdg").string(), d / "xdg/ricochet-paint/settings.db"},
      {"relative xdg ignored",
       {},
       std::nullopt,
       "rel/xdg",
       d / "home/.local/share/ricochet-paint/settings.db"},
      {"empty values ignored", {}, "", "", d / "home/.local/share/ricochet-paint/settings.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_dir_env_.set(c.data_dir);
    xdg_env_.set(c.xdg);
    SettingsStoreOptions options{c.option, app::game_identity()};
    // The path is worked out before the store is opened, so it can be compared while neither
    // folder nor file has to exist.
    EXPECT_EQ(settings_file_path(options), c.expected);

    Log::clear_captured();
    auto store = open_settings_store(options);
    EXPECT_NE(dynamic_cast<BackgroundSettingsStore*>(store.get()), nullptr);
    EXPECT_TRUE(fs::is_regular_file(c.expected));
    EXPECT_EQ(Log::count(Log::Level::Info, "using " + c.expected.string()), 1);
    EXPECT_EQ(errors(), 0);
  }
}

// The engine has no folder of its own: a game that names none gets one only from the option
// or the variable it does not have either, else its settings live in memory.
TEST_F(OpenSettingsStoreTest, WithoutTheGamesFolderOnlyTheOptionNamesOne) {
  const fs::path d = dir_.path();
  data_dir_env_.set((d / "env").string());
  xdg_env_.set((d / "xdg").string());
  EXPECT_EQ(settings_file_path({d / "opt"}), d / "opt/settings.db");
  EXPECT_EQ(settings_file_path({}), fs::path());
  auto store = open_settings_store({});
  EXPECT_NE(dynamic_cast<MemorySettingsStore*>(store.get()), nullptr);
  EXPECT_EQ(errors(), 1);
  // The variables are not just passed over for the result: no folder is created for them either.
  EXPECT_FALSE(fs::exists(d / "env"));
  EXPECT_FALSE(fs::exists(d / "xdg"));
}

TEST_F(OpenSettingsStoreTest, ReopenKeepsValues) {
  SettingsStoreOptions options{dir_.path() / "data"};
  // The temporary store is destroyed at the end of this statement, which has to save the value
  // without a flush.
  open_settings_store(options)->set_int("LevelNumber", 12);
  EXPECT_EQ(open_settings_store(options)->get_int("LevelNumber"), 12);
  EXPECT_EQ(errors(), 0);
}

std::string damaged_table_page(const fs::path& dir) {
  fs::path file = dir / "source.db";
  {
    auto store = open_file(file);
    // Fifty rows give the table a page with real content, and leaving the block closes the store
    // so that the rows are in the main file.
    for (int i = 0; i < 50; ++i) store->set_int("Status-ball" + std::to_string(i), 1);
  }
  std::string bytes = read_file(file);
  EXPECT_GE(bytes.size(), 8192u);
  // Ruins the second page, the table's, and leaves the first as it was. The header still looks
  // right, so the damage shows only when the table is read.
  for (size_t i = 4096; i < 8192; ++i) bytes[i] = char(0xA5);
  return bytes;
}

std::string foreign_database(const fs::path& dir) {
  fs::path file = dir / "source.db";
  // A sound SQLite file whose table has the expected name but other columns, so it can't serve as
  // a settings file.
  RawDatabase(file).exec("CREATE TABLE settings (name TEXT, data BLOB)");
  return read_file(file);
}

TEST_F(OpenSettingsStoreTest, DamagedFileIsMovedAsideAndReplaced) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path&)> contents;
  };
  const Case cases[] = {
      {"garbage", [](const fs::path&) { return std::string(5000, 'G'); }},
      {"header then garbage",
       [](const fs::path&) {
         // The length is given because the 16 bytes that open an SQLite file include a closing
         // zero, which a plain string literal would lose.
         return std::string("SQLite format 3\0", 16) + std::string(600, 'x');
       }},
      {"damaged table page", damaged_table_page},
      {"foreign table", foreign_database},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    const std::string bytes = c.contents(dir.path());
    write_file(file, bytes);
    const std::string stale_log = std::string(32, 'L');
    // A log left beside the damaged file must not stay there, or it would be taken for the log of
    // the new file that gets the same name.
    write_file(file.string() + "-wal", stale_log);
    Log::clear_captured();

    auto store = open_settings_store({dir.path()});
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(Log::count(Log::Level::Error, file.string()), 1);
    auto moved = files_starting_with(dir.path(), "settings.db.corrupt-");
    // The damaged file and its log, moved together.
    ASSERT_EQ(moved.size(), 2u);
    // The two names differ just by the -wal at the end, so sorting puts the database first and its
    // log second.
    std::sort(moved.begin(), moved.end());
    EXPECT_TRUE(read_file(moved[0]) == bytes) << "the moved file differs from the damaged one";
    EXPECT_EQ(moved[1], moved[0].string() + "-wal");
    EXPECT_EQ(read_file(moved[1]), stale_log);
    ASSERT_NE(dynamic_cast<BackgroundSettingsStore*>(store.get()), nullptr);
    // The database with the damaged page did hold this key; the replacement starts empty and takes
    // nothing over from it.
    EXPECT_FALSE(store->has_key("Status-ball1"));
    store->set_int("CoinsPrefString", 5);
    store->flush();  // saved from here on, even for a second store opened beside this one

    store = open_settings_store({dir.path()});
    EXPECT_EQ(store->get_int("CoinsPrefString"), 5);
    // Opening the replacement is an ordinary start: it adds no error and moves no further files.
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(files_starting_with(dir.path(), "settings.db.corrupt-").size(), 2u);
  }
}

constexpr const char* kSettingsTable =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Another database's write-ahead log, as a crashed program left it: written while its
// connection is still open, so it is not yet folded back into that database.
struct StrayLog {
  std::string wal, shm;
};
StrayLog stray_log(const fs::path& dir, const std::vector<std::string>& statements) {
  const fs::path file = dir / "other.db";
  RawDatabase other(file);
  // Has to come before the statements, which would otherwise go straight into the database file
  // and leave no log to read.
  other.exec("PRAGMA journal_mode = WAL");
  for (const std::string& sql : statements) EXPECT_EQ(other.exec(sql), SQLITE_OK) << sql;
  // Both files are read before the connection closes at the end of the function, since closing
  // would fold the log in and delete it.
  return {read_file(file.string() + "-wal"), read_file(file.string() + "-shm")};
}

// SQLite checks a log by checksums held within the log, not against the database beside it, so it
// would replay these pages over the player's own. The store has to see for itself that the log
// isn't the file's.
TEST_F(OpenSettingsStoreTest, AStrayLogIsKeptAsideWithTheFileUnchanged) {
  struct Case {
    const char* name;
    std::vector<std::string> statements;
  };
  // The TRUNCATE checkpoint folds the earlier statements into the other database and empties its
  // log, so that log then carries just the pages of the statement that follows.
  const Case cases[] = {
      {"a small database of its own", {"CREATE TABLE t (x)", "INSERT INTO t VALUES ('hello')"}},
      {"a page over the file's own table",
       {"CREATE TABLE t (x)", "PRAGMA wal_checkpoint(TRUNCATE)", "INSERT INTO t VALUES ('hello')"}},
      // Another player's settings: a table of the same shape, with other values.
      {"another settings file's",
       {std::string(kSettingsTable), "INSERT INTO settings VALUES ('CoinsPrefString', 999999)",
        "INSERT INTO settings VALUES ('LevelNumber', 99)"}},
      {"another settings file's, its header untouched by the log",
       {std::string(kSettingsTable), "INSERT INTO settings VALUES ('LevelNumber', 1)",
        "PRAGMA wal_checkpoint(TRUNCATE)", "UPDATE settings SET value = 99"}},
      {"another settings file's, stamped as the game stamps its own",
       {std::string(kSettingsTable), "PRAGMA user_version = 12345",
        "INSERT INTO settings VALUES ('CoinsPrefString', 999999)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "settings.db";
    {
      auto store = open_file(file);
      store->set_int("CoinsPrefString", 500);
      store->set_int("LevelNumber", 7);
    }
    // Read after the store has closed, so these bytes hold both values and the file has no log of
    // its own left.
    const std::string player = read_file(file);
    const StrayLog log = stray_log(dir.path(), c.statements);
    ASSERT_FALSE(log.wal.empty());
    write_file(file.string() + "-wal", log.wal);
    write_file(file.string() + "-shm", log.shm);
    Log::clear_captured();

    auto store = open_settings_store({dir.path()});
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(Log::count(Log::Level::Error, file.string()), 1);
    // The player's values stand, and the three files are kept exactly as they were found.
    ASSERT_NE(dynamic_cast<BackgroundSettingsStore*>(store.get()), nullptr);
    EXPECT_EQ(store->get_int("CoinsPrefString"), 500);
    EXPECT_EQ(store->get_int("LevelNumber"), 7);
    std::optional<fs::path> kept;
    // The log and the index are kept under the same name with a suffix, so the entry without a
    // suffix is the database.
    for (const fs::path& f : files_starting_with(dir.path(), "settings.db.corrupt-"))
      if (!f.string().ends_with("-wal") && !f.string().ends_with("-shm")) kept = f;
    ASSERT_TRUE(kept);
    EXPECT_TRUE(read_file(*kept) == player) << "the kept file differs from the player's";
    EXPECT_TRUE(read_file(kept->string() + "-wal") == log.wal) << "the kept log differs";
    EXPECT_TRUE(read_file(kept->string() + "-shm") == log.shm) << "the kept index differs";

    store = open_settings_store({dir.path()});
    EXPECT_EQ(store->get_int("CoinsPrefString"), 500);
    // The second opening finds no stray log any more and reports nothing new.
    EXPECT_EQ(errors(), 1);
  }
}

// A crash between a checkpoint and the next write leaves the whole log behind, the file's
// first commit (the table made before the file had its identity) among it: it is still the
// file's own.
TEST_F(OpenSettingsStoreTest, ALogFoldedInButNotStartedAgainIsTheFilesOwn) {
  TempDir crashed;
  const fs::path file = dir_.path() / "settings.db";
  {
    auto store = open_file(file);
    store->set_int("CoinsPrefString", 500);
    store->set_int("LevelNumber", 7);
    // A PASSIVE checkpoint copies the log's pages into the file without shortening the log. The
    // store's connection is still open, so closing this one doesn't remove the log either.
    ASSERT_EQ(RawDatabase(file).exec("PRAGMA wal_checkpoint(PASSIVE)"), SQLITE_OK);
    // The files as a kill -9 would leave them now.
    for (const char* suffix : {"", "-wal"})
      fs::copy_file(file.string() + suffix, crashed.path() / (std::string("settings.db") + suffix));
  }
  Log::clear_captured();
  // Opens the copies, since the originals were tidied up when their store closed.
  auto store = open_settings_store({crashed.path()});
  EXPECT_EQ(store->get_int("CoinsPrefString"), 500);
  EXPECT_EQ(store->get_int("LevelNumber"), 7);
  EXPECT_EQ(errors(), 0);
  EXPECT_TRUE(files_starting_with(crashed.path(), "settings.db.corrupt-").empty());
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask drops the bits for the type of file and keeps the permissions, so the result compares
  // directly with 0700 or 0600.
  return info.st_mode & 07777;
}

// The settings hold the installation secret: whatever the umask, the folder the game makes is
// 0700 and the files 0600, older files are made so, and no copy goes to the temporary folder.
TEST_F(OpenSettingsStoreTest, TheDataFolderAndItsFilesAreTheUsersAlone) {
  TempDir temp;
  ScopedEnv tmpdir("TMPDIR", temp.path().string());
  // Copies that earlier versions left in the temporary folder when killed while checking.
  const fs::path left = temp.path() / "rp-settings-check-Ab12Cd";
  const fs::path other = temp.path() / "rp-settings-check-not-one";
  const fs::path checking = temp.path() / "rp-settings-check-Xy34Zw";  // an older version's now
  for (const fs::path& folder : {left, other, checking}) {
    fs::create_directories(folder);
    write_file(folder / "settings.db", "secret");
    // Two folders are made an hour old and the third stays fresh, as if another process were still
    // using it.
    if (folder != checking)
      fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
  // A umask of 0 takes no permission away, 022 leaves reading open to others and 077 leaves
  // nothing to them, so equal modes under the three show that the umask doesn't decide.
  for (mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const mode_t old_mask = ::umask(mask);
    // Two levels that don't exist yet, because a parent folder made on the way has to be as
    // private as the last one.
    const fs::path data = dir_.path() / ("data-" + std::to_string(mask)) / "ricochet-paint";
    const fs::path file = data / "settings.db";
    {
      auto store = open_settings_store({data});
      store->set_int("CoinsPrefString", 5);  // the log and its index are open now
      EXPECT_EQ(mode_of(data), 0700u);
      EXPECT_EQ(mode_of(data.parent_path()), 0700u);
      // Checked while the store is open: the log and its index are gone once it has closed.
      for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(mode_of(file.string() + suffix), 0600u) << suffix;
    }
    // A file an older version made as the umask let it.
    ::chmod(file.c_str(), 0644);
    open_settings_store({data});
    EXPECT_EQ(mode_of(file), 0600u);
    ::umask(old_mask);
  }
  EXPECT_FALSE(fs::exists(left));
  // Old enough to be cleared, but its name doesn't have the six characters at the end that the
  // cleared folder's has.
  EXPECT_TRUE(fs::exists(other / "settings.db"));
  // The name fits, but the folder is too recent to be taken for a leftover.
  EXPECT_TRUE(fs::exists(checking / "settings.db"));
  fs::remove_all(checking);

  // Judging a file with a stray log beside it makes no copy outside the data folder.
  const fs::path file = dir_.path() / "stray" / "settings.db";
  open_settings_store({file.parent_path()})->set_int("LevelNumber", 3);
  // A log that belongs to another database, so opening the store has to examine the file before
  // using it.
  write_file(file.string() + "-wal", stray_log(dir_.path(), {kSettingsTable}).wal);
  EXPECT_EQ(open_settings_store({file.parent_path()})->get_int("LevelNumber"), 3);
  std::vector<fs::path> in_temp;
  for (const auto& entry : fs::directory_iterator(temp.path())) in_temp.push_back(entry.path());
  // Nothing was added during all of this: the one entry left is the folder that was to be kept.
  EXPECT_EQ(in_temp, std::vector<fs::path>{other});
}

TEST_F(OpenSettingsStoreTest, UnusableLocationFallsBackToMemory) {
  const fs::path d = dir_.path();
  write_file(d / "file", "not a folder");
  fs::create_directories(d / "taken/settings.db");
  // A folder below a plain file, the plain file itself, a place under /proc where no folder can be
  // made, and a folder in which settings.db is itself a folder.
  const fs::path locations[] = {d / "file/sub", d / "file", "/proc/rp-settings-test/sub",
                                d / "taken"};
  for (const fs::path& location : locations) {
    SCOPED_TRACE(location);
    Log::clear_captured();
    auto store = open_settings_store({location});
    EXPECT_EQ(errors(), 1);
    EXPECT_EQ(Log::count(Log::Level::Error, location.string()), 1);
    // No file came into use, so the line that names the file in use must not appear.
    EXPECT_EQ(Log::count(Log::Level::Info, ""), 0);
    ASSERT_NE(dynamic_cast<MemorySettingsStore*>(store.get()), nullptr);
    store->set_int("CoinsPrefString", 3);
    EXPECT_EQ(store->get_int("CoinsPrefString"), 3);
  }
  // Whatever stood in the way is left alone: the plain file keeps its text and the folder named
  // settings.db stays a folder.
  EXPECT_EQ(read_file(d / "file"), "not a folder");
  EXPECT_TRUE(fs::is_directory(d / "taken/settings.db"));
}

}  // namespace
}  // namespace engine
