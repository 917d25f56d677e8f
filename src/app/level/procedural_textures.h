#pragma once

#include <vector>

#include "platform/render/assets.h"

namespace app {

// Pictures the level draws with, made in code so that the game needs no image files for them.
// White with alpha, so that a tint gives them their colour.

// The aim line: rounded dashes along the texture's width, which scrolls along the line.
engine::TexturePtr path_line_texture();
// Paint blotches for the spill decals: a blob with a few drops around it, each one different.
std::vector<engine::SpritePtr> splat_sprites(int count);
// A filled disc (coins, dots).
engine::SpritePtr disc_sprite();
// A pointing hand for the swipe hint: a palm with the index finger up.
engine::SpritePtr hand_sprite();

}  // namespace app
