#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct LevelCheckEntry {
  std::string file;
  bool valid = false;    // the file loads and passes validation
  bool cleared = false;  // the bot cleared it with the shots it grants
  int shots_granted = 0;
  int shots_used = 0;
  int targets = 0;
};

// Validates every shipped level and plays each one headless with the bot, in a fresh world of
// its own (in-memory settings), printing one line per level. True when every level is valid
// and cleared.
bool check_levels(std::ostream& out, std::vector<LevelCheckEntry>* entries = nullptr);

}  // namespace app
