#pragma once

#include <iosfwd>

namespace engine {
class World;
}

namespace app {

// The demo plays as a named player, so that its completed levels reach the leaderboard:
// stores the name "DemoBot" when no username is stored yet.
void name_demo_player();

// Runs frames (with short real pauses, at most a few seconds) until the score table has
// answered everything asked of it, so that a run ends with its writes done and its reads in.
void settle_leaderboard(engine::World& world);

// Prints the top scores last read and the player's place among them.
void print_leaderboard(std::ostream& out);

// The development command --seed-leaderboard: waits for the score table, writes the 100
// made-up players, reads the top back and prints it. Returns the process exit code.
int seed_leaderboard(engine::World& world, std::ostream& out);

}  // namespace app
