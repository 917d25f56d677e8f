#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace app {

// Which level file a level scene was built from, for the demo's and the level check's reports.
// Sits on the arena's root object.
class LevelInfo : public engine::Component {
 public:
  std::string file;
  std::string title;
  int shots = 0;
  int targets = 0;
  std::vector<float> plan;  // the solver's plan kept with the level (empty: none that fits)
};

}  // namespace app
