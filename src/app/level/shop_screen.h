#pragma once

namespace engine {
class World;
}

class GameSettings;

namespace app {

// The ball shop of the settings object: the list of ball skins with their live pictures, the
// daily free coins, the not-enough-coins warning and the congratulation panel (all hidden
// until the shop opens), and the studio where one camera per skin films the spinning ball
// into that skin's texture. Fills the settings object's ballShop, ballCameras and
// ballTextures.
void build_ball_shop(engine::World& world, GameSettings& settings);

}  // namespace app
