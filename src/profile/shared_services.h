#pragma once

#include <vector>

#include "leaderboard/leaderboard_canvas.h"
#include "platform/core/object.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "profile/sounds_manager.h"
#include "shop/ball_shop.h"

class Toast;  // flow/toast.h

// The screens and managers every scene shares, and the few services built on them: the
// country flags and their inline glyphs, the live pictures of the ball skins, the leaderboard
// screen, and the test whether the pointer is over the interface. The settings object carries
// them through every scene load.
struct SharedServices {
  engine::SpriteAssetPtr flagsSpriteAsset;
  engine::Ref<LeaderboardCanvas> leaderboardCanvas;
  engine::Ref<SoundsManager> soundsManager;
  engine::Ref<BallShop> ballShop;
  engine::Ref<Toast> toast;
  std::vector<engine::SpritePtr> flags;                  // a country index indexes this list
  std::vector<engine::Ref<engine::Camera>> ballCameras;  // camera i renders ball skin i
  std::vector<engine::TexturePtr> ballTextures;          // into texture i

  LeaderboardCanvas* leaderboard() const { return leaderboardCanvas.get(); }
  const std::vector<engine::SpritePtr>& Flags() const { return flags; }
  const std::vector<engine::TexturePtr>& BallTextures() const { return ballTextures; }
  // The texture of ball skin `index`; none (with an error line) when it has no texture.
  engine::TexturePtr BallTextureAt(int index) const;
  // The glyph index of a country's flag in flagsSpriteAsset, for "<sprite=N>": the number of
  // glyphs when none matches, or when the index is outside Flags() (such as -1, no country).
  int GetIndex(int countryIndex) const;
  // Whether the pointer is over an interface element on the layer "UI".
  static bool PointerOverUI();
  void OpenLeaderboard();

 private:
  static bool PointerOverLayer(int layer);
};
