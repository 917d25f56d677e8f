#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace app {

struct LevelCheckEntry {
  std::string file;
  std::string title;
  bool valid = false;    // the file loads and passes validation
  bool solved = false;   // the solver cleared it within the shots it grants
  bool cleared = false;  // the bot, following the solver's plan, cleared it in play
  int shots_granted = 0;
  int shots_used = 0;
  int par = 0;                       // the solver's fewest shots
  int recorded_par = 0;              // what the file says
  int winning_first_headings = 0;    // first headings that begin a plan of par shots
  int forgiving_first_headings = 0;  // ... that still clear it with the shots granted
  int headings_tried = 0;
  int targets = 0;
  std::vector<std::string> faults;  // every rule the level breaks
  bool ok() const { return faults.empty(); }
};

// The most shots a level may grant beyond its par, by its place in the run of levels:
// generous while the player learns, tight at the end.
int allowed_spare_shots(int level_number);

// The colour rules every level keeps so that paint reads at a glance, on its own floor and on
// each of `floors` (the tuning asset's ground materials, which the level number picks from):
// one fault line each.
struct LevelData;
std::vector<std::string> color_faults(const LevelData& level,
                                      const std::vector<engine::Color>& floors);

// Validates every shipped level, solves it (the fewest shots, LevelSolver) and plays the
// solver's plan headless with the bot in a fresh world of its own (in-memory settings),
// printing one line per level. True when every level passes.
bool check_levels(std::ostream& out, std::vector<LevelCheckEntry>* entries = nullptr);

// Solves every shipped level as the level check does and prints one JSON line per level that
// the solver clears, {"file": ..., "layout": ..., "headings": [...]}: the plans that
// tools/levelgen keeps with the levels. False when some level does not load or is not cleared.
bool solve_levels(std::ostream& out);

}  // namespace app
