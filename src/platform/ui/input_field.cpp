#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/scene/world.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace engine {

size_t InputField::length_of(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
constexpr double kCaretBlinkSeconds = 0.53;
}

void InputField::focus() {
  if (focused_) return;
  focused_ = true;
  focused_this_frame_ = true;
  focus_time_ = world().time().precise_time();
  Rect area;
  if (auto* rect = game_object().get_component<RectTransform>()) area = rect->screen_rect();
  world().input().request_text_input(area.min, area.max);
}

void InputField::end_edit() {
  if (!focused_) return;
  focused_ = false;
  world().input().end_text_input();
  if (on_end_edit) on_end_edit(text);
}

bool InputField::caret_visible() const {
  if (!focused_) return false;
  const double since = world().time().precise_time() - focus_time_;
  return std::fmod(since, 2 * kCaretBlinkSeconds) < kCaretBlinkSeconds;
}

namespace {

// The length of the well-formed UTF-8 sequence at text[i], or 0 when it is malformed
// (a stray or missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t valid_sequence(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) return 1;
  const size_t len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  char32_t code = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

bool is_control(const std::string& text, size_t i, size_t len) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (len == 1) return c < 0x20 || c == 0x7F;
  // U+0080..U+009F: C2 80..C2 9F.
  return len == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
}

}  // namespace

std::string InputField::cleaned(const std::string& value) const {
  // A one-line field: malformed bytes and control characters (line breaks, tabs) are dropped,
  // then the text is cut at the character limit.
  std::string clipped;
  size_t count = 0;
  for (size_t i = 0; i < value.size();) {
    const size_t len = valid_sequence(value, i);
    if (len == 0) {
      ++i;
      continue;
    }
    if (!is_control(value, i, len)) {
      if (character_limit > 0 && count >= static_cast<size_t>(character_limit)) break;
      clipped.append(value, i, len);
      ++count;
    }
    i += len;
  }
  return clipped;
}

void InputField::set_text(const std::string& value) {
  const std::string clipped = cleaned(value);
  if (clipped == text) return refresh_labels();
  text = clipped;
  refresh_labels();
  if (on_value_changed) on_value_changed(text);
}

void InputField::refresh_labels() {
  if (text_label) text_label->text = text;
  if (placeholder) placeholder->game_object().set_active(text.empty());
}

void InputField::offer_area() {
  auto* rect = game_object().get_component<RectTransform>();
  if (!rect) return;
  const Rect area = rect->screen_rect();
  if (area.max.x <= area.min.x || area.max.y <= area.min.y) return;
  if (EventSystem::takes_press_at(world(), game_object(), (area.min + area.max) * 0.5f))
    world().input().offer_text_field(area.min, area.max);
}

void InputField::on_update() {
  offer_area();
  if (!focused_) return refresh_labels();
  const Input& input = world().input();
  if (input.pointer_down() && !focused_this_frame_) {
    end_edit();
    return;
  }
  focused_this_frame_ = false;
  // Every stroke since the last frame counts, in the order it came: "ab", Backspace, "c" gives
  // "ac" however quickly it was typed.
  std::string value = text;
  bool enter = false;
  for (const Input::Stroke& stroke : input.strokes()) {
    if (stroke.is_text) {
      // Cleaned stroke by stroke, so text past the limit is dropped before a later Backspace
      // as it is when typed slowly.
      value = cleaned(value + stroke.text);
    } else if (stroke.key == Key::Backspace && !value.empty()) {
      size_t cut = value.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
      value.erase(cut);
    } else if (stroke.key == Key::Enter) {
      enter = true;
      break;  // the edit ends here; what follows is not for this field
    }
  }
  if (value != text) set_text(value);
  if (enter) end_edit();
}

}  // namespace engine
