#pragma once

#include "platform/core/math.h"

namespace engine {

// The part of a window that the game draws to and takes the pointer from, in the window's pixels
// with the origin bottom-left. The game is laid out for portrait phones, from 3:5 (480 x 800) to
// 9:16 (1080 x 1920): a window of another shape shows that whole play area, as large as fits and
// centred, with bars beside it (wider windows) or above and below it (taller ones).
struct PlayArea {
  int x = 0, y = 0;
  int width = 0, height = 0;

  static PlayArea fit(int window_width, int window_height);

  // A window point as the game's screen sees it, and back.
  Vec2 from_window(Vec2 window_point) const { return window_point - Vec2(x, y); }
  Vec2 to_window(Vec2 screen_point) const { return screen_point + Vec2(x, y); }
};

}  // namespace engine
