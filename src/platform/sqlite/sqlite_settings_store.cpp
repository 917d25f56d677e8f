#include "platform/sqlite/sqlite_settings_store.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/sqlite/sqlite_files.h"

namespace engine {
namespace {

// Long enough to ride out another program's short write, short enough not to freeze the game.
constexpr int kBusyTimeoutMs = 200;

struct SqlResult {
  int code = SQLITE_OK;
  std::string text;  // the error message, or the first column of the first row
};

SqlResult run_sql(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
  if (rc != SQLITE_OK) return {rc, sqlite3_errmsg(db)};
  SqlResult result;
  bool first_row = true;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    if (!first_row) continue;
    const unsigned char* text = sqlite3_column_text(raw, 0);
    result.text = text ? reinterpret_cast<const char*>(text) : "";
    first_row = false;
  }
  if (rc != SQLITE_DONE) return {rc, sqlite3_errmsg(db)};
  return result;
}

// Reads every page, so that a damaged file is told apart before the game relies on it.
SqlResult check(sqlite3* db) {
  SqlResult result = run_sql(db, "PRAGMA quick_check");
  if (result.code == SQLITE_OK && result.text != "ok") return {SQLITE_CORRUPT, result.text};
  return result;
}

// WAL with FULL sync: each commit is on disk when it returns, at one sync per write.
SqlResult configure(sqlite3* db) {
  for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL",
                          "CREATE TABLE IF NOT EXISTS settings"
                          " (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"}) {
    SqlResult result = run_sql(db, sql);
    if (result.code != SQLITE_OK) return result;
  }
  if (sqlite3_db_readonly(db, "main") == 1) return {SQLITE_READONLY, "the file is read-only"};
  return {};
}

constexpr const char* kSelectSql = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO settings (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM settings WHERE key = ?1";

bool is_damage(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// A null pointer would bind SQL NULL; an empty text must stay an empty text.
void bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  sqlite3_bind_text64(statement, index, text.data() ? text.data() : "", text.size(), SQLITE_STATIC,
                      SQLITE_UTF8);
}

int step_once(sqlite3_stmt* statement) {
  int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}

namespace fs = std::filesystem;

// What SQLite makes of a file on one connection: whether it reads whole, and whether it holds a
// settings table of our shape.
struct Verdict {
  SqlResult result;
  bool has_table = false;
};

Verdict inspect(sqlite3* db) {
  Verdict verdict{check(db)};
  if (verdict.result.code != SQLITE_OK) return verdict;
  SqlResult tables = run_sql(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'");
  if (tables.code != SQLITE_OK) return {tables};
  verdict.has_table = tables.text != "0";
  if (!verdict.has_table) return verdict;
  for (const char* sql : {kSelectSql, kUpsertSql, kDeleteSql}) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    sqlite3_finalize(raw);
    if (rc == SQLITE_ERROR)
      return {{SQLITE_NOTADB, std::string("not a settings file: ") + sqlite3_errmsg(db)}};
    if (rc != SQLITE_OK) return {{rc, sqlite3_errmsg(db)}};
  }
  return verdict;
}

Verdict inspect_file(const std::string& uri, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(uri.c_str(), &raw, flags | SQLITE_OPEN_URI, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> db(raw, sqlite3_close_v2);
  if (rc != SQLITE_OK) return {{rc, raw ? sqlite3_errmsg(raw) : "out of memory"}};
  return inspect(raw);
}

std::string file_uri(const fs::path& file, const char* query) {
  std::string uri = "file:";
  for (char c : fs::absolute(file).string()) {
    if (c == '?' || c == '#' || c == '%') {
      static const char* hex = "0123456789ABCDEF";
      uri += '%';
      uri += hex[static_cast<unsigned char>(c) >> 4];
      uri += hex[c & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + query;
}

bool non_empty(const fs::path& file) {
  std::error_code error;
  return fs::file_size(file, error) > 0 && !error;
}

// Judges an existing file without writing to it: first the file alone, read as immutable, then
// the log or journal beside it, from its bytes: one that the file's own commits do not make,
// or one that turns a sound settings file into something else or into a damaged one, is not
// this file's own. The file as its log makes it is judged in memory, with no copy on disk.
std::optional<SqliteSettingsStore::OpenResult> judge_once(const fs::path& file) {
  using Status = SqliteSettingsStore::OpenStatus;
  using Check = sqlite_files::LogCheck::Verdict;
  Verdict alone = inspect_file(file_uri(file, "?immutable=1"), SQLITE_OPEN_READONLY);
  const sqlite_files::LogCheck log = sqlite_files::check_log(file);
  if (alone.result.code != SQLITE_OK) {
    // A run killed while folding its log into the file leaves the file half written and the
    // log whole: the file as its own log makes it is what counts then.
    const bool logged_whole = [&] {
      if (!is_damage(alone.result.code) || !log.image ||
          (log.verdict != Check::Own && log.verdict != Check::Unproven))
        return false;
      std::string ignored;
      sqlite_files::Database image = sqlite_files::open_image(*log.image, ignored);
      if (!image) return false;
      const Verdict logged = inspect(image.get());
      return logged.result.code == SQLITE_OK && logged.has_table;
    }();
    if (logged_whole) return std::nullopt;
    return SqliteSettingsStore::OpenResult{
        is_damage(alone.result.code) ? Status::Damaged : Status::Unavailable, nullptr,
        alone.result.text};
  }
  switch (log.verdict) {
    case Check::NoLog:
    case Check::InUse:  // another copy of the game, or a tool, has it open: SQLite shares it
      return std::nullopt;
    case Check::Unreadable:
      return SqliteSettingsStore::OpenResult{Status::Unavailable, nullptr, log.reason};
    case Check::NotItsOwn:
      return SqliteSettingsStore::OpenResult{Status::StrayLog, nullptr, log.reason};
    case Check::Own:
    case Check::Unproven:
      break;
  }
  if (!log.image) return std::nullopt;  // larger than any settings file: taken as it is
  std::string error;
  sqlite_files::Database image = sqlite_files::open_image(*log.image, error);
  if (!image) return SqliteSettingsStore::OpenResult{Status::Unavailable, nullptr, error};
  Verdict logged = inspect(image.get());
  if (logged.result.code != SQLITE_OK && !is_damage(logged.result.code))
    return SqliteSettingsStore::OpenResult{Status::Unavailable, nullptr, logged.result.text};
  if (is_damage(logged.result.code))
    return SqliteSettingsStore::OpenResult{Status::StrayLog, nullptr,
                                           "its log makes it unreadable: " + logged.result.text};
  if (alone.has_table && !logged.has_table)
    return SqliteSettingsStore::OpenResult{Status::StrayLog, nullptr,
                                           "its log belongs to another database"};
  return std::nullopt;
}

std::optional<SqliteSettingsStore::OpenResult> judge_existing(const fs::path& file) {
  using Status = SqliteSettingsStore::OpenStatus;
  if (!non_empty(file)) {
    // No settings yet; a log beside the empty file would make them, or be dropped unkept.
    const sqlite_files::LogCheck log = sqlite_files::check_log(file);
    if (log.verdict == sqlite_files::LogCheck::Verdict::NotItsOwn)
      return SqliteSettingsStore::OpenResult{Status::StrayLog, nullptr, log.reason};
    return std::nullopt;
  }
  auto verdict = judge_once(file);
  // Another copy of the game folding its log into the file at this moment can make one look
  // see half-written pages: only a fault that stays is a fault.
  for (int retry = 0; retry < 2 && verdict && verdict->status != Status::Unavailable; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    verdict = judge_once(file);
  }
  return verdict;
}

}  // namespace

void SqliteSettingsStore::CloseDatabase::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void SqliteSettingsStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteSettingsStore::OpenResult SqliteSettingsStore::open(const std::filesystem::path& file) {
  // It holds the installation secret: the file, and the log and index that take its
  // permissions, are the user's alone.
  sqlite_files::make_private(file);
  if (auto verdict = judge_existing(file)) return std::move(*verdict);
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<SqliteSettingsStore> store(new SqliteSettingsStore(file, raw));
  if (rc != SQLITE_OK) return {OpenStatus::Unavailable, nullptr, sqlite3_errmsg(raw)};

  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  auto failure = [](const SqlResult& result) -> OpenResult {
    return {is_damage(result.code) ? OpenStatus::Damaged : OpenStatus::Unavailable, nullptr,
            result.text};
  };
  SqlResult result = check(raw);
  if (result.code != SQLITE_OK) return failure(result);

  // Judge an existing settings table before changing anything in the file: one of another
  // shape means the file is not ours to write.
  result = run_sql(raw, "SELECT count(*) FROM sqlite_schema WHERE name = 'settings'");
  if (result.code != SQLITE_OK) return failure(result);
  bool existing = result.text != "0";
  if (existing) {
    if (int code = store->prepare(); code == SQLITE_ERROR)
      return failure({SQLITE_NOTADB, std::string("not a settings file: ") + sqlite3_errmsg(raw)});
    else if (code != SQLITE_OK)
      return failure({code, sqlite3_errmsg(raw)});
  }

  result = configure(raw);
  if (result.code != SQLITE_OK) return failure(result);
  if (!existing) {
    if (int code = store->prepare(); code != SQLITE_OK) return failure({code, sqlite3_errmsg(raw)});
  }
  // Every commit stamps the header with the file's identity, by which its log is known.
  uint32_t identity = sqlite_files::identity_of(raw);
  if (identity == 0) {
    identity = sqlite_files::new_identity();
    result = run_sql(raw, sqlite_files::stamp_sql(identity).c_str());
    if (result.code != SQLITE_OK) return failure(result);
  }
  sqlite3_stmt* stamp = nullptr;
  int rc_stamp = sqlite3_prepare_v3(raw, sqlite_files::stamp_sql(identity).c_str(), -1,
                                    SQLITE_PREPARE_PERSISTENT, &stamp, nullptr);
  store->stamp_.reset(stamp);
  if (rc_stamp != SQLITE_OK) return failure({rc_stamp, sqlite3_errmsg(raw)});
  return {OpenStatus::Opened, std::move(store), {}};
}

SqliteSettingsStore::SqliteSettingsStore(std::filesystem::path file, sqlite3* db)
    : file_(std::move(file)), db_(db) {}

SqliteSettingsStore::~SqliteSettingsStore() {
  if (!save_pending()) {
    Log::error("Settings: " + std::to_string(pending_.size()) +
               " change(s) could not be saved to " + file_.string() + " and are lost");
  }
}

int SqliteSettingsStore::prepare() {
  const std::pair<Statement*, const char*> statements[] = {
      {&select_, kSelectSql},       {&upsert_, kUpsertSql}, {&delete_, kDeleteSql},
      {&begin_, "BEGIN IMMEDIATE"}, {&commit_, "COMMIT"},   {&rollback_, "ROLLBACK"},
  };
  for (auto [statement, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    statement->reset(raw);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

SqliteSettingsStore::Value SqliteSettingsStore::read(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second;

  sqlite3_stmt* statement = select_.get();
  bind_text(statement, 1, key);
  Value value = Absent{};
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_type(statement, 0)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 number = sqlite3_column_int64(statement, 0);
        bool fits = number >= std::numeric_limits<int32_t>::min() &&
                    number <= std::numeric_limits<int32_t>::max();
        value = fits ? Value(static_cast<int32_t>(number)) : Value(Unreadable{});
        break;
      }
      case SQLITE_TEXT:
        value = std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        break;
      default:
        value = Unreadable{};
    }
  }
  bool failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
  if (failed && !read_failing_) {
    Log::error("Settings: could not read from " + file_.string() + " (" +
               sqlite3_errmsg(db_.get()) + "); using defaults");
  }
  read_failing_ = failed;
  sqlite3_reset(statement);
  return value;
}

int32_t SqliteSettingsStore::get_int(std::string_view key, int32_t fallback) const {
  Value value = read(key);
  const int32_t* number = std::get_if<int32_t>(&value);
  return number ? *number : fallback;
}

std::string SqliteSettingsStore::get_string(std::string_view key, std::string_view fallback) const {
  Value value = read(key);
  std::string* text = std::get_if<std::string>(&value);
  return text ? std::move(*text) : std::string(fallback);
}

bool SqliteSettingsStore::has_key(std::string_view key) const {
  return !std::holds_alternative<Absent>(read(key));
}

void SqliteSettingsStore::set_int(std::string_view key, int32_t value) {
  write(key, value);
}

void SqliteSettingsStore::set_string(std::string_view key, std::string_view value) {
  write(key, std::string(value));
}

void SqliteSettingsStore::delete_key(std::string_view key) {
  write(key, Absent{});
}

void SqliteSettingsStore::flush() {
  save_pending();
}

void SqliteSettingsStore::begin_group() {
  ++groups_;
}

void SqliteSettingsStore::end_group() {
  if (groups_ > 0 && --groups_ == 0) save_pending();
}

SqliteSettingsStore::Values SqliteSettingsStore::read_all() const {
  Values values;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "SELECT key FROM settings", -1, &raw, nullptr) != SQLITE_OK) {
    Log::error("Settings: could not read from " + file_.string() + " (" +
               sqlite3_errmsg(db_.get()) + "); using defaults");
    return values;
  }
  std::unique_ptr<sqlite3_stmt, FinalizeStatement> statement(raw);
  std::vector<std::string> keys;
  while (sqlite3_step(raw) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_blob(raw, 0));
    keys.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
  }
  for (const std::string& key : keys) values.emplace(key, read(key));
  for (const auto& [key, value] : pending_) values.insert_or_assign(key, value);
  std::erase_if(values,
                [](const auto& entry) { return std::holds_alternative<Absent>(entry.second); });
  return values;
}

void SqliteSettingsStore::write_all(const Values& changes) {
  for (const auto& [key, value] : changes) pending_.insert_or_assign(key, value);
  if (groups_ == 0) save_pending();
}

void SqliteSettingsStore::write(std::string_view key, Value value) {
  // The value the file holds already is on disk: writing it again would only cost a sync.
  // (Changes still waiting after a failed save go out with this one, whatever it is.)
  if (pending_.empty() && read(key) == value && !read_failing_) return;
  pending_.insert_or_assign(std::string(key), std::move(value));
  if (groups_ == 0) save_pending();
}

// Writes every pending change in one transaction; on failure keeps them all for the next try.
bool SqliteSettingsStore::save_pending() {
  if (pending_.empty()) return true;
  int rc = step_once(begin_.get());
  if (rc == SQLITE_DONE) rc = step_once(stamp_.get());
  for (auto it = pending_.begin(); rc == SQLITE_DONE && it != pending_.end(); ++it)
    rc = apply(it->first, it->second);
  if (rc == SQLITE_DONE) rc = step_once(commit_.get());

  if (rc != SQLITE_DONE) {
    std::string reason = sqlite3_errmsg(db_.get());
    if (!sqlite3_get_autocommit(db_.get())) step_once(rollback_.get());
    if (!save_failing_) {
      Log::error("Settings: could not save to " + file_.string() + " (" + reason +
                 "); keeping changes in memory and retrying with the next change");
    }
    save_failing_ = true;
    return false;
  }
  pending_.clear();
  if (save_failing_) Log::info("Settings: pending changes saved to " + file_.string());
  save_failing_ = false;
  return true;
}

int SqliteSettingsStore::apply(const std::string& key, const Value& value) {
  if (std::holds_alternative<Absent>(value)) {
    bind_text(delete_.get(), 1, key);
    return step_once(delete_.get());
  }
  bind_text(upsert_.get(), 1, key);
  if (const int32_t* number = std::get_if<int32_t>(&value))
    sqlite3_bind_int(upsert_.get(), 2, *number);
  else
    bind_text(upsert_.get(), 2, std::get<std::string>(value));
  return step_once(upsert_.get());
}

}  // namespace engine
