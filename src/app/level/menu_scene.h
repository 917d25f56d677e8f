#pragma once

namespace engine {
class World;
}

namespace app {

// Build index 0: the objects kept across loads (below) and the main menu with its title, the
// consent and name panels, PLAY and the shortcut row.
void build_menu_scene(engine::World& world);

// What the menu scene makes to keep across every load: the settings object (GameSettings with
// its sound manager, toast, shop and leaderboard screens and the settings fold-out) and the ads
// manager. Made a second time (a later menu load), the copies stand down.
void build_kept_objects(engine::World& world);

}  // namespace app
