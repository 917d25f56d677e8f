#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/math.h"

union SDL_Event;

namespace engine {
class Input;
class World;
}  // namespace engine

namespace engine::sdl {

class Window;

// Turns SDL's events into the engine's input: the mouse's left button and the first finger on
// a touch screen drive the one pointer (pixels of the play area, origin bottom-left); keys and
// typed text go to Input; a resized drawable resizes the world's screen to its play area.
class EventPump {
 public:
  explicit EventPump(Window& window) : window_(window) {}

  // Handles every waiting event. False once the player has closed the window.
  bool pump(World& world);
  // One event (also for tests, which feed made-up events).
  void handle(World& world, const SDL_Event& event);
  bool quit_requested() const { return quit_; }

 private:
  // Starts or stops SDL's text input to match what the game's text fields ask for.
  void follow_text_input(const Input& input);
  // Window coordinates (origin top-left) to the game's screen pixels (origin bottom-left, at the
  // corner of the play area).
  Vec2 to_pointer(float window_x, float window_y) const;
  // A finger's place (0..1 across the window, from the top) to the game's screen pixels.
  Vec2 finger_to_pointer(float x, float y) const;

  Window& window_;
  bool quit_ = false;
  bool mouse_down_ = false;
  int64_t finger_ = -1;                // the finger that drives the pointer, -1 when none is down
  std::optional<bool> text_input_on_;  // unknown until the first pump
};

}  // namespace engine::sdl
