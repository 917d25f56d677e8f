#pragma once

#include <string>

#include "platform/render/assets.h"

namespace app {

// The shipped pictures (assets/textures/, made by tools/assetgen), named by their file under
// assets/. The renderer reads a texture that has a name but no pixels from that file, so a
// headless run never decodes one. Each file is one texture for the whole run, shared by every
// scene that shows it (it is read once, when first drawn).
namespace pictures {
inline constexpr const char* kPathDashes = "textures/path_dashes.png";
inline constexpr const char* kSplashDrop = "textures/splash_drop.png";
inline constexpr const char* kPanel = "textures/ui_panel.png";
inline constexpr const char* kButton = "textures/ui_button.png";
inline constexpr const char* kHand = "textures/ui_hand.png";
inline constexpr const char* kCoin = "textures/ui_coin.png";
// The spill decals: splat_1.png .. splat_<kSplats>.png.
inline constexpr int kSplats = 4;
std::string splat(int number);
}  // namespace pictures

engine::TexturePtr picture(const std::string& file);
engine::SpritePtr picture_sprite(const std::string& file);

}  // namespace app
