#include "platform/storage/open_settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/sqlite/sqlite_settings_store.h"
#include "platform/storage/memory_settings_store.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAppFolder = "ricochet-paint";
constexpr const char* kFileName = "settings.db";

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path home_directory() {
  if (auto home = environment("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user && user->pw_dir ? fs::path(user->pw_dir) : fs::path();
}

fs::path data_directory(const SettingsStoreOptions& options) {
  if (!options.data_dir.empty()) return options.data_dir;
  if (auto dir = environment("RICOCHET_PAINT_DATA_DIR")) return *dir;
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  if (auto xdg = environment("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
    return fs::path(*xdg) / kAppFolder;
  fs::path home = home_directory();
  return home.empty() ? home : home / ".local" / "share" / kAppFolder;
}

std::unique_ptr<SettingsStore> in_memory(const std::string& why) {
  Log::error("Settings: " + why + "; settings are kept in memory and lost when the game closes");
  return std::make_unique<MemorySettingsStore>();
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Renames the file, and the journal files beside it that belong to it, to an unused name.
std::optional<fs::path> move_aside(const fs::path& file, std::error_code& error) {
  const std::string base = file.string() + ".corrupt-" + timestamp();
  fs::path target = base;
  for (int n = 2; fs::exists(target, error) || error; ++n) {
    if (error) return std::nullopt;
    target = base + "-" + std::to_string(n);
  }
  fs::rename(file, target, error);
  if (error) return std::nullopt;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = file.string() + suffix;
    std::error_code ignored;
    if (fs::exists(companion, ignored)) fs::rename(companion, target.string() + suffix, ignored);
  }
  return target;
}

}  // namespace

fs::path settings_file_path(const SettingsStoreOptions& options) {
  fs::path dir = data_directory(options);
  return dir.empty() ? dir : dir / kFileName;
}

std::unique_ptr<SettingsStore> open_settings_store(const SettingsStoreOptions& options) {
  const fs::path file = settings_file_path(options);
  if (file.empty()) return in_memory("no home folder to keep the settings file in");

  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  if (error) {
    return in_memory("cannot create the data folder " + file.parent_path().string() + " (" +
                     error.message() + ")");
  }

  auto opened = SqliteSettingsStore::open(file);
  if (opened.status == SqliteSettingsStore::OpenStatus::Damaged) {
    auto moved = move_aside(file, error);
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
  return std::move(opened.store);
}

}  // namespace engine
