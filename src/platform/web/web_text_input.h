#pragma once

#include <string>

#include "platform/input/input.h"

namespace engine::web {

// Typing on a phone in the page: the browser opens its on-screen keyboard only for a focused
// text element, never for the canvas. While a game field takes text, a hidden <input> of the
// page (web_library.js) holds the focus; what is typed into it, and Backspace and Enter, reach
// the game's input as a desktop keyboard's do. The field losing the focus blurs it again.
class WebTextInput {
 public:
  // Before the frame's step: what was typed since the last frame.
  void feed(Input& input);
  // After it: the hidden input focused or blurred to match the game's fields.
  void follow(const Input& input);

  // The page's queue of typed events as the game takes them: text, "\b" for Backspace and
  // "\r" for Enter, in order (what feed() reads; split out for the tests).
  static void apply(const std::string& typed, Input& input);

 private:
  bool focused_ = false;
};

}  // namespace engine::web
