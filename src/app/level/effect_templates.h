#pragma once

#include "platform/scene/world.h"

namespace app {

// The burst effects a ColorObject makes for each target: a particle splash, and the spill
// decal (SpriteRenderer + SpillEffect) that stays on the floor.
engine::ObjectTemplate splash_template();
engine::ObjectTemplate spill_template();

}  // namespace app
