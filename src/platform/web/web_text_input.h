#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace engine::web {

// Typing on a phone in the page: the browser opens its on-screen keyboard only for a focused
// text element, never for the canvas. While a game field takes text, a hidden <input> of the
// page (web_library.js) holds the focus; what is typed into it, and Backspace and Enter, reach
// the game's input as a desktop keyboard's do. The field losing the focus blurs it again.
//
// A phone opens its keyboard only for a focus given while the touch itself is handled, and the
// game hears of a tap a frame later. So the page is told where the fields a tap would focus lie
// on its canvas, and focuses the hidden input itself when a touch ends on one; the game then
// focuses its field as it does for any tap.
class WebTextInput {
 public:
  // A field's rectangle on the canvas, in fractions of the canvas's width and height from its
  // top left corner (so the page needs no pixel sizes: the canvas's own box scales it).
  struct CanvasBox {
    float left, top, right, bottom;
    bool operator==(const CanvasBox&) const = default;
  };

  // Before the frame's step: what was typed since the last frame.
  void feed(Input& input);
  // After it: the hidden input focused or blurred to match the game's fields, and the page
  // told where the fields are whenever they are shown, move or go. `play_origin` is where the
  // play area's corner lies in a drawable of the given size (the window's pillarbox).
  void follow(const Input& input, Vec2 play_origin, int drawable_width, int drawable_height);

  // The page's queue of typed events as the game takes them: text, "\b" for Backspace and
  // "\r" for Enter, in order (what feed() reads; split out for the tests).
  static void apply(const std::string& typed, Input& input);
  // A field's screen rectangle (the play area's, y up) on the canvas.
  static CanvasBox on_canvas(const Input::Area& area, Vec2 play_origin, int drawable_width,
                             int drawable_height);

 private:
  bool focused_ = false;
  std::vector<CanvasBox> boxes_;  // as the page last heard them
  int stray_frames_ = 0;          // frames the page's input has had a focus no field took
};

}  // namespace engine::web
