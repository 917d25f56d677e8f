#include "platform/input/input.h"

namespace engine {

void Input::press(Vec2 position) {
  position_ = position;
  down_ = true;
  held_ = true;
  release_pending_ = false;
}

void Input::move(Vec2 position) {
  position_ = position;
}

void Input::release(Vec2 position) {
  position_ = position;
  up_ = true;
  // A press and release between the same two frames still shows the press as held for that
  // one frame, so a tap is seen as down, held and up.
  if (down_)
    release_pending_ = true;
  else
    held_ = false;
}

void Input::press_key(Key key) {
  keys_down_[static_cast<int>(key)] = true;
  keys_held_[static_cast<int>(key)] = true;
}

void Input::release_key(Key key) {
  keys_held_[static_cast<int>(key)] = false;
}

void Input::cancel() {
  down_ = up_ = held_ = release_pending_ = false;
  keys_down_.reset();
  keys_held_.reset();
  typed_.clear();
  scroll_ = 0;
}

void Input::end_frame() {
  down_ = false;
  up_ = false;
  if (release_pending_) held_ = false;
  release_pending_ = false;
  keys_down_.reset();
  typed_.clear();
  scroll_ = 0;
}

}  // namespace engine
