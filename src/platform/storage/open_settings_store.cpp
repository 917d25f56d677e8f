/*
 * Works out where the settings file belongs, opens it, and steps down through fallbacks when that
 * fails. The folder must exist before the first open; after that a stray log and then damage are
 * each dealt with once, followed by a new open whose result feeds the next check. Whatever is
 * still not open at the end becomes a memory store, so callers get a usable store either way. An
 * opened store is handed over to the background wrapper, which then owns it.
 */
#include "platform/storage/open_settings_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/sqlite/background_settings_store.h"
#include "platform/sqlite/sqlite_files.h"
#include "platform/sqlite/sqlite_settings_store.h"
#include "platform/storage/memory_settings_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.db";

// A variable set to empty text counts as unset, so callers go on to their next source instead of
// building a path from nothing.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// HOME wins over the user database, which is asked only when HOME is unset or empty. The result is
// an empty path when neither names a folder.
fs::path home_directory() {
  if (auto home = environment("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? fs::path(user->pw_dir) : fs::path();
}

fs::path data_directory(const SettingsStoreOptions& options) {
  if (!options.data_dir.empty()) return options.data_dir;
  const GameIdentity& game = options.game;
  if (!game.environment_prefix.empty())
    if (auto dir = environment(game.variable("DATA_DIR").c_str())) return *dir;
  // Without a folder name the file would land directly in the data folder shared by other
  // programs, so the search ends here with no path.
  if (game.folder.empty()) return {};
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / game.folder;
  // With HOME=/home/u, a game folder "demo" and nothing set before this step, the settings file
  // becomes /home/u/.local/share/demo/settings.db.
  fs::path home = home_directory();
  return home.empty() ? home : home / ".local" / "share" / game.folder;
}

std::unique_ptr<SettingsStore> in_memory(const std::string& why) {
  Log::error("Settings: " + why + "; settings are kept in memory and lost when the game closes");
  return std::make_unique<MemorySettingsStore>();
}

// Earlier versions judged the file on a copy in the system's temporary folder, and a kill at
// that moment left the copy (secret included) behind; such leftovers of this user's go. A
// check took milliseconds: only copies untouched for ten minutes are leftovers, not the copy
// of an older version checking at this moment.
void remove_old_scratch_copies() {
  const auto stale = std::chrono::system_clock::now() - std::chrono::minutes(10);
  constexpr std::string_view kPrefix = "rp-settings-check-";
  std::error_code error;
  const fs::path temp = fs::temp_directory_path(error);
  if (error) return;
  fs::directory_iterator it(temp, error), end;
  // A failed increment sets the error and ends the walk. The cap on entries bounds the time a
  // crowded temporary folder can add to opening the settings.
  for (int looked = 0; !error && it != end && looked < 100000; it.increment(error), ++looked) {
    const std::string name = it->path().filename().string();
    // The name must be the 18-character prefix plus exactly six more, 24 in all; anything shorter
    // or longer is left alone.
    if (!name.starts_with(kPrefix) || name.size() != kPrefix.size() + 6) continue;
    struct stat info {};
    // lstat describes a symbolic link itself, not its target, so a link with a matching name is no
    // directory and is skipped.
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() ||
        std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) > stale)
      continue;
    // Kept apart from the loop's own error, so one folder that cannot be removed does not stop the
    // walk.
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

}  // namespace

fs::path settings_file_path(const SettingsStoreOptions& options) {
  fs::path dir = data_directory(options);
  return dir.empty() ? dir : dir / kFileName;
}

std::unique_ptr<SettingsStore> open_settings_store(const SettingsStoreOptions& options) {
  const fs::path file = settings_file_path(options);
  if (file.empty()) return in_memory("no home folder to keep the settings file in");

  remove_old_scratch_copies();
  std::error_code error;
  if (!sqlite_files::create_private_folder(file.parent_path(), error)) {
    return in_memory("cannot create the data folder " + file.parent_path().string() + " (" +
                     error.message() + ")");
  }

  auto opened = SqliteSettingsStore::open(file);
  if (opened.status == SqliteSettingsStore::OpenStatus::StrayLog) {
    auto kept = sqlite_files::keep_log_aside(file, ".corrupt", error);
    if (!kept) {
      return in_memory("settings file " + file.string() + " cannot be used as it is (" +
                       opened.reason + ") and its log could not be kept aside (" + error.message() +
                       ")");
    }
    Log::error("Settings: file " + file.string() + " cannot be used as it is (" + opened.reason +
               "); kept it and its log as " + kept->string() + " and went on without the log");
    opened = SqliteSettingsStore::open(file);
  }
  // Not an else branch: the reopen after a stray log was kept aside can itself report damage, and
  // that case has to be handled here too.
  if (opened.status == SqliteSettingsStore::OpenStatus::Damaged) {
    auto moved = sqlite_files::move_aside(file, ".corrupt", error);
    if (!moved) {
      return in_memory("settings file " + file.string() + " is damaged (" + opened.reason +
                       ") and could not be moved aside (" + error.message() + ")");
    }
    Log::error("Settings: file " + file.string() + " is damaged (" + opened.reason +
               "); moved it to " + moved->string() + " and started fresh settings");
    opened = SqliteSettingsStore::open(file);
  }
  if (opened.status != SqliteSettingsStore::OpenStatus::Opened)
    return in_memory("cannot use the settings file " + file.string() + " (" + opened.reason + ")");

  Log::info("Settings: using " + file.string());
  return std::make_unique<BackgroundSettingsStore>(std::move(opened.store));
}

}  // namespace engine
