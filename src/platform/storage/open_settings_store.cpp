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

// An unused name beside the file to keep a damaged one under.
std::optional<fs::path> aside_name(const fs::path& file, std::error_code& error) {
  const std::string base = file.string() + ".corrupt-" + timestamp();
  fs::path target = base;
  for (int n = 2; fs::exists(target, error) || error; ++n) {
    if (error) return std::nullopt;
    target = base + "-" + std::to_string(n);
  }
  return target;
}

constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Renames the files beside the file (its log, index and journal) to go with target.
void move_companions(const fs::path& file, const fs::path& target) {
  for (const char* suffix : kCompanionSuffixes) {
    fs::path companion = file.string() + suffix;
    std::error_code ignored;
    if (fs::exists(companion, ignored)) fs::rename(companion, target.string() + suffix, ignored);
  }
}

// Renames the file, and the files beside it, to an unused name; their bytes stay as they are.
std::optional<fs::path> move_aside(const fs::path& file, std::error_code& error) {
  auto target = aside_name(file, error);
  if (!target) return std::nullopt;
  fs::rename(file, *target, error);
  if (error) return std::nullopt;
  move_companions(file, *target);
  return target;
}

// Keeps a copy of a sound file together with the stray log beside it, and takes the log away
// so that the file can be used on its own.
std::optional<fs::path> keep_log_aside(const fs::path& file, std::error_code& error) {
  auto target = aside_name(file, error);
  if (!target) return std::nullopt;
  fs::copy_file(file, *target, error);
  if (error) return std::nullopt;
  for (const char* suffix : kCompanionSuffixes) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, error)) fs::rename(companion, target->string() + suffix, error);
    if (error) return std::nullopt;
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
  if (opened.status == SqliteSettingsStore::OpenStatus::StrayLog) {
    auto kept = keep_log_aside(file, error);
    if (!kept) {
      return in_memory("settings file " + file.string() + " cannot be used as it is (" +
                       opened.reason + ") and its log could not be kept aside (" + error.message() +
                       ")");
    }
    Log::error("Settings: file " + file.string() + " cannot be used as it is (" + opened.reason +
               "); kept it and its log as " + kept->string() + " and went on without the log");
    opened = SqliteSettingsStore::open(file);
  }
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
