#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/storage/settings_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Settings kept in one SQLite file. Every set or delete is its own committed and fully synced
// transaction, so a value survives a crash right after the call returns (inside a group of
// changes: once the group has closed). A write that fails
// (disk full, file locked by another program) stays in memory, is still read back, and is
// written again with the next set, delete or flush.
class SqliteSettingsStore final : public SettingsStore {
 public:
  enum class OpenStatus {
    Opened,
    Damaged,      // the file exists but is not a usable settings database
    StrayLog,     // the file is sound, but the log or journal beside it is not its own
    Unavailable,  // the file cannot be opened or written
  };
  struct OpenResult {
    OpenStatus status;
    std::unique_ptr<SqliteSettingsStore> store;  // set when opened
    std::string reason;                          // why not, otherwise
  };

  // Opens the file, creating it when missing. An existing file is judged first on connections
  // that cannot write it, so a damaged file, or one with a stray log, is left untouched.
  static OpenResult open(const std::filesystem::path& file);

  ~SqliteSettingsStore() override;

  int32_t get_int(std::string_view key, int32_t fallback = 0) const override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const override;
  void set_int(std::string_view key, int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_key(std::string_view key) override;
  void flush() override;
  void begin_group() override;
  void end_group() override;

  struct Absent {
    bool operator==(const Absent&) const = default;
  };
  // A value of a type this store never writes: equal to nothing it is asked to write.
  struct Unreadable {
    bool operator==(const Unreadable&) const { return false; }
  };
  using Value = std::variant<Absent, Unreadable, int32_t, std::string>;
  using Values = std::map<std::string, Value, std::less<>>;

  // Every value the file holds (none Absent), changes not yet saved included.
  Values read_all() const;
  // The changes (Absent: a delete) in one committed and synced transaction (inside a group:
  // with the group's); on failure they are kept as a failed set is.
  void write_all(const Values& changes);

  const std::filesystem::path& file() const { return file_; }
  // True while some changes could not be written to the file yet.
  bool has_unsaved_changes() const { return !pending_.empty(); }

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

  SqliteSettingsStore(std::filesystem::path file, sqlite3* db);
  int prepare();
  Value read(std::string_view key) const;
  void write(std::string_view key, Value value);
  bool save_pending();
  int apply(const std::string& key, const Value& value);

  std::filesystem::path file_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
  Statement select_, upsert_, delete_, begin_, commit_, rollback_;
  Statement stamp_;  // stamps the file's identity into the header of each commit
  // Changes not yet in the file, newest per key; Absent marks a delete.
  std::map<std::string, Value, std::less<>> pending_;
  bool save_failing_ = false;
  mutable bool read_failing_ = false;
  int groups_ = 0;  // groups of changes open: their changes wait in pending_
};

}  // namespace engine
