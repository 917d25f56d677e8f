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

namespace {
// Strokes kept between two frames; a flood beyond this (a stuck key, a hostile script) is cut.
constexpr size_t kMaxStrokes = 256;
}  // namespace

void Input::press_key(Key key) {
  keys_down_[static_cast<int>(key)] = true;
  if (strokes_.size() < kMaxStrokes) strokes_.push_back({false, key, {}});
}

void Input::type_text(const std::string& utf8) {
  if (utf8.empty()) return;
  typed_ += utf8;
  if (!strokes_.empty() && strokes_.back().is_text)
    strokes_.back().text += utf8;
  else if (strokes_.size() < kMaxStrokes)
    strokes_.push_back({true, Key::Count, utf8});
}

namespace {
// Text fields offered in a frame; more than a screen could hold are not fields.
constexpr size_t kMaxTextFields = 16;
}  // namespace

void Input::offer_text_field(Vec2 area_min, Vec2 area_max) {
  if (offered_fields_.size() < kMaxTextFields) offered_fields_.push_back({area_min, area_max});
}

void Input::cancel() {
  down_ = up_ = held_ = release_pending_ = false;
  keys_down_.reset();
  typed_.clear();
  strokes_.clear();
  scroll_ = 0;
}

void Input::end_frame() {
  down_ = false;
  up_ = false;
  if (release_pending_) held_ = false;
  release_pending_ = false;
  keys_down_.reset();
  typed_.clear();
  strokes_.clear();
  scroll_ = 0;
  text_fields_.swap(offered_fields_);
  offered_fields_.clear();
}

}  // namespace engine
