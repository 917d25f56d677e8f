#pragma once

namespace engine {
class Transform;
class World;
}  // namespace engine

class LeaderboardCanvas;

namespace app {

// The leaderboard screen under the settings object: the database client beside the screen,
// and a hidden panel with the ten list rows (ranked by their place in the list), the player's
// own row and a close button. Returns the screen for GameSettings.leaderboardCanvas.
LeaderboardCanvas& build_leaderboard_screen(engine::World& world, engine::Transform& settings);

// Opens the leaderboard as soon as its first scores have arrived (the game's --screen
// leaderboard).
void open_leaderboard_when_ready();

}  // namespace app
