#pragma once

#include <string>

namespace engine {
class World;
class GameObject;
}  // namespace engine

namespace app {

// The level's interface: the HUD canvas with UIPanels, its labels (score, title, shots left,
// points note, the level's name for its first seconds), the swipe-hint hand, the two result
// panels with their buttons wired to UIPanels' handlers, and the scene's EventSystem.
engine::GameObject& build_level_hud(engine::World& world, const std::string& level_title);

}  // namespace app
