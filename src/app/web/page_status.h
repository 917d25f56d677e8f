#pragma once

#include <string>

namespace engine {
class World;
}

namespace app {

// What the page shows of the game's state to its tests and its status line, as JSON: the scene,
// the level reached, coins, the level's score, the targets left and whether the level is won.
std::string page_status(engine::World& world);

}  // namespace app
