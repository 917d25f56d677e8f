#include "app/level/game_scenes.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "app/level/game_identity.h"
#include "app/level/leaderboard_screen.h"
#include "app/level/level_catalog.h"
#include "app/level/level_scene.h"
#include "app/level/menu_scene.h"
#include "flow/main_menu.h"
#include "platform/cloud/open_tree_database.h"
#include "platform/cloud/scripted_tree_database.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/open_settings_store.h"
#include "platform/storage/settings_store.h"
#include "shop/ball_shop.h"

namespace app {

void register_game_scenes(engine::World& world) {
  world.register_scene(kMenuScene, "Menu", build_menu_scene);
  for (int scene = 1; scene <= MainMenu::LevelSceneCount; ++scene) {
    world.register_scene(scene, "Level " + std::to_string(scene), [scene](engine::World& w) {
      // Read at each load, so a level file fixed on disk plays at the next retry.
      build_level_scene(w, LevelCatalog(w.resources()).level_for_scene(scene));
    });
  }
}

void start_in_menu(engine::World& world) {
  register_game_scenes(world);
  world.load_scene(kMenuScene);
}

void start_game(engine::World& world) {
  register_game_scenes(world);
  // Straight on to the level reached: of the menu scene only what it keeps across loads, as
  // the level would replace the menu itself before its first frame.
  build_kept_objects(world);
  world.load_scene(MainMenu::LevelSceneIndex(MainMenu::LevelNumber()));
}

uint32_t world_seed(const GameOptions& options) {
  if (options.seed) return *options.seed;
  if (options.demo) return kDemoSeed;
  std::random_device fresh;
  return fresh();
}

void prepare_game_world(engine::World& world, const GameOptions& options) {
  world.random().seed(world_seed(options));
  engine::Log::info("Assets: using " + world.resources().root().string());
  engine::SettingsStoreOptions store{.data_dir = {}, .game = game_identity()};
  if (options.data_dir) store.data_dir = *options.data_dir;
  world.set_settings(engine::open_settings_store(store));
  world.set_cloud(
      engine::open_tree_database({store.data_dir, options.leaderboard.value_or(std::string()),
                                  options.leaderboard_ca.value_or(std::string()), game_identity()},
                                 world.settings()));
  // The level asked for is the one reached: written behind the start, in the file by the next
  // flush (the level's end, or the exit) like any other change, without a wait on the disk.
  if (options.level) world.settings().set_int(MainMenu::LevelNumberPrefString, *options.level - 1);
  if (options.screen == "shop") {
    start_in_menu(world);
    if (BallShop* shop = BallShop::ballShop()) shop->Open();
    return;
  }
  // The bot and --level play a level at once; the game itself opens in its main menu.
  if (options.demo || options.level)
    start_game(world);
  else
    start_in_menu(world);
  if (options.screen == "leaderboard") open_leaderboard_when_ready();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RP_EXIT_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define RP_EXIT_CHECKS 1
#endif
#endif

int end_game_process(engine::World& world, int code) {
  world.settings().flush();
  world.cloud().flush();
  std::cout.flush();
  std::fflush(nullptr);
#if defined(RP_EXIT_CHECKS) || defined(__EMSCRIPTEN__)
  return code;
#else
  // The files are closed, each folding its log into itself as the next start expects to find
  // it: the two at once, as each waits on the disk.
  std::thread scores(
      [&world] { world.set_cloud(std::make_unique<engine::ScriptedTreeDatabase>()); });
  world.set_settings(std::make_unique<engine::MemorySettingsStore>());
  scores.join();
  std::fflush(nullptr);  // whatever the closing logged
  std::_Exit(code);
#endif
}

}  // namespace app
