#pragma once

#include "platform/core/game_identity.h"

namespace app {

// This game as the platform's backends name it: the window's title, the store's identifier,
// the data folder and environment variables, the house ads, the title font and the score
// table. The folder and the variables are what saved data and users' set-ups rely on.
const engine::GameIdentity& game_identity();

}  // namespace app
