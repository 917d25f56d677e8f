#pragma once

#include <filesystem>
#include <memory>

#include "platform/core/game_identity.h"
#include "platform/storage/settings_store.h"

namespace engine {

struct SettingsStoreOptions {
  // The folder for the settings file (the game's --data-dir). When empty: the folder named by
  // the game's variable DATA_DIR, else the game's folder in $XDG_DATA_HOME, else in
  // ~/.local/share. Without a game folder only the first two can name one.
  std::filesystem::path data_dir;
  GameIdentity game{};
};

// The settings file these options lead to; empty when no folder can be found at all.
std::filesystem::path settings_file_path(const SettingsStoreOptions& options);

// Opens the game's settings file, creating its folder. Never fails: a damaged file is moved
// aside (kept with the files beside it, unchanged, with a timestamp in its name) and a fresh one
// is started; a sound file with a log beside it that is not its own is kept aside with that log
// and then used without it; when no file can be used the settings live in memory for this run.
// Each case logs one error line.
std::unique_ptr<SettingsStore> open_settings_store(const SettingsStoreOptions& options = {});

}  // namespace engine
