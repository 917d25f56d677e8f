#pragma once

#include "app/game_options.h"

namespace engine {
class World;
}

namespace app {

// Build index 0: the main menu scene (the persistent settings object and its services).
inline constexpr int kMenuScene = 0;

// Registers the menu scene (build index 0) and the 51 level scenes (1..51) on the world.
void register_game_scenes(engine::World& world);

// Registers the scenes and loads the menu scene: where the game starts.
void start_in_menu(engine::World& world);

// Registers the scenes, makes what the menu scene keeps across loads (the settings object and
// the ads manager, as a start in the menu would) and loads the level scene of the stored level
// number (n % 51 + 1), skipping the menu: for the demo bot, --level and tests of the level loop.
void start_game(engine::World& world);

// Everything a run of the game does before its first frame, for the desktop runner and the
// headless demo alike: the stored settings from --data-dir (engine::open_settings_store), the
// level chosen by --level stored as the level number, the scenes registered and the menu scene
// loaded (so the settings object is made first and persists); with --demo or --level the
// level scene of the stored level number instead (start_game).
void prepare_game_world(engine::World& world, const GameOptions& options);

// Everything a run of the game does after its last frame: every store durably written and its
// file closed (the settings, the score table on this device) and the output flushed; then the
// process ends at once with `code`, leaving the tearing down of the scenes, threads and devices
// to the system, which frees a process whole far faster than it is taken apart piece by piece.
// Builds with sanitizers return `code` after the flush instead, so that their exit checks run.
int end_game_process(engine::World& world, int code);

}  // namespace app
