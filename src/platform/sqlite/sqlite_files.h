#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace engine::sqlite_files {

// What the game keeps in its data folder (the installation secret among it) is its user's
// alone: folders it makes are 0700 and its database files 0600, whatever the umask.

// Creates the folder and any missing parents, each one made 0700.
bool create_private_folder(const std::filesystem::path& folder, std::error_code& error);
// Creates the database file empty (0600) when it is missing, and takes the group's and others'
// rights from it and the files beside it. SQLite gives the log and index it creates the
// database file's permissions.
void make_private(const std::filesystem::path& file);

// The files beside a database file that SQLite reads into it or keeps for it.
inline constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Every commit of the game's own stamps the database header with the file's identity (a
// random number kept in the header's user version), so that a write-ahead log can be told to
// be this file's own before any connection could fold it in.
uint32_t new_identity();
// The statement that stamps it; run inside each write transaction.
std::string stamp_sql(uint32_t identity);
// The identity of an open database, 0 when it has none yet.
uint32_t identity_of(sqlite3* db);

// What the log or journal beside an existing database file makes of it, judged from the
// bytes alone: no connection is opened and nothing is written.
struct LogCheck {
  enum class Verdict {
    NoLog,      // none that SQLite would read into the file
    InUse,      // a connection has the log open now: SQLite shares it with that connection
    Own,        // the file's own: its committed pages carry the file's identity
    Unproven,   // a log, and the file has no identity to check it against (older files)
    NotItsOwn,  // another database's, or one that the file's own commits never make
    Unreadable  // it cannot be read now
  };
  Verdict verdict = Verdict::NoLog;
  std::string reason;
  // The file as SQLite would make it with the log (Own or Unproven, when not too large):
  // opened by open_image() to judge its contents without any copy on disk.
  std::optional<std::string> image;
};
LogCheck check_log(const std::filesystem::path& file);

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
// A read-only in-memory database over the bytes of an image.
Database open_image(const std::string& image, std::string& error);

// An unused name beside the file to keep it under: file + tag + "-" + local time stamp, with
// "-2", "-3"... when that is taken. Never the name of something kept before.
std::optional<std::filesystem::path> aside_name(const std::filesystem::path& file,
                                                const std::string& tag, std::error_code& error);
// Renames the file, and the files beside it, to an unused name; their bytes stay as they are.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& file,
                                                const std::string& tag, std::error_code& error);
// Keeps a copy of the file together with the log and index beside it (renamed, byte for byte)
// under an unused name, so that the file can go on without them.
std::optional<std::filesystem::path> keep_log_aside(const std::filesystem::path& file,
                                                    const std::string& tag, std::error_code& error);

}  // namespace engine::sqlite_files
