#pragma once

#include <bitset>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

enum class Key {
  P,
  KeypadPlus,
  KeypadMinus,
  Escape,
  Space,
  Enter,
  Backspace,
  Left,
  Right,
  DebugView,  // F3 on a desktop keyboard: the development views
  Count
};

// The one pointer (mouse or first finger) and the keyboard, as seen by this frame.
// Backends and scripts feed events at any time between frames; the frame that follows sees
// them, and the per-frame flags clear when that frame ends. Screen positions are pixels with
// the origin at the bottom-left corner.
class Input {
 public:
  bool pointer_down() const { return down_; }
  bool pointer_held() const { return held_; }
  bool pointer_up() const { return up_; }
  Vec2 pointer_position() const { return position_; }
  bool key_down(Key key) const { return keys_down_[static_cast<int>(key)]; }

  // Wheel turns this frame: positive away from the user (scroll up), in notches.
  float scroll_delta() const { return scroll_; }
  void scroll(float notches) { scroll_ += notches; }

  // Text typed this frame (UTF-8), for input fields.
  const std::string& typed_text() const { return typed_; }

  // Every key press (repeats of a held key included) and every piece of typed text since the
  // last frame, in the order they came: several Backspaces and letters typed between two frames
  // all count, in order.
  struct Stroke {
    bool is_text;  // text when true, else a key press
    Key key;
    std::string text;
  };
  const std::vector<Stroke>& strokes() const { return strokes_; }

  // A focused text field asks for typed text (on a phone: the on-screen keyboard), giving the
  // screen rectangle it occupies so the keyboard or the input method can keep clear of it.
  void request_text_input(Vec2 area_min, Vec2 area_max) {
    text_input_wanted_ = true;
    text_area_min_ = area_min;
    text_area_max_ = area_max;
  }
  void end_text_input() { text_input_wanted_ = false; }
  bool text_input_wanted() const { return text_input_wanted_; }
  Vec2 text_area_min() const { return text_area_min_; }
  Vec2 text_area_max() const { return text_area_max_; }

  // The text fields on screen that a tap would focus, each offered by its field during the
  // frame. A browser page opens a phone's keyboard only for a focus given while the touch is
  // handled, before the game has seen the tap: it must know where the fields are beforehand.
  struct Area {
    Vec2 min, max;
    bool operator==(const Area&) const = default;
  };
  void offer_text_field(Vec2 area_min, Vec2 area_max);
  // Those offered during the last frame that ended.
  const std::vector<Area>& text_fields() const { return text_fields_; }

  void press(Vec2 position);
  void move(Vec2 position);
  void release(Vec2 position);
  void release() { release(position_); }
  void press_key(Key key);
  void type_text(const std::string& utf8);

  // Forgets this frame's pointer and keys, a held pointer and held keys included: an overlay
  // that takes the input for itself (a full-screen ad) calls it every frame it is up, after it
  // has looked and before the frame's components look.
  void cancel();

  // Called by the frame loop when a frame ends.
  void end_frame();

 private:
  bool down_ = false, held_ = false, up_ = false;
  bool release_pending_ = false;
  Vec2 position_{0, 0};
  std::bitset<static_cast<int>(Key::Count)> keys_down_;
  std::string typed_;
  std::vector<Stroke> strokes_;
  float scroll_ = 0;
  bool text_input_wanted_ = false;
  Vec2 text_area_min_{0, 0}, text_area_max_{0, 0};
  std::vector<Area> text_fields_, offered_fields_;
};

}  // namespace engine
