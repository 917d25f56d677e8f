#pragma once

namespace engine {
class World;
}

namespace app {

// Build index 0. For now it holds the persistent settings object (GameSettings with its sound
// manager, toast, shop and leaderboard screens, and the settings fold-out), the ads manager,
// and a play button that goes on to the level of the stored level number.
void build_menu_scene(engine::World& world);

}  // namespace app
