#include "platform/web/web_text_input.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/web/web_page.h"

namespace engine::web {

void WebTextInput::apply(const std::string& typed, Input& input) {
  std::string text;
  auto flush = [&] {
    input.type_text(text);
    text.clear();
  };
  for (char c : typed) {
    if (c == '\b' || c == '\r') {
      flush();
      input.press_key(c == '\b' ? Key::Backspace : Key::Enter);
    } else {
      text += c;
    }
  }
  flush();
}

void WebTextInput::feed(Input& input) {
  char* typed = rp_web_take_typed();
  if (!typed) return;
  apply(typed, input);
  std::free(typed);
}

WebTextInput::CanvasBox WebTextInput::on_canvas(const Input::Area& area, Vec2 play_origin,
                                                int drawable_width, int drawable_height) {
  const float w = static_cast<float>(std::max(1, drawable_width));
  const float h = static_cast<float>(std::max(1, drawable_height));
  const Vec2 lo = area.min + play_origin;
  const Vec2 hi = area.max + play_origin;
  return {lo.x / w, 1 - hi.y / h, hi.x / w, 1 - lo.y / h};
}

namespace {
// Frames the page's own focus waits for the game to take the tap it came with (a quick tap's
// click comes a frame after its release) before it is let go: a tap that ended on a field the
// game would not focus leaves no keyboard open.
constexpr int kStrayFocusFrames = 6;
}  // namespace

void WebTextInput::follow(const Input& input, Vec2 play_origin, int drawable_width,
                          int drawable_height) {
  std::vector<CanvasBox> boxes;
  boxes.reserve(input.text_fields().size());
  for (const Input::Area& area : input.text_fields())
    boxes.push_back(on_canvas(area, play_origin, drawable_width, drawable_height));
  if (boxes != boxes_) {
    static_assert(sizeof(CanvasBox) == 4 * sizeof(float));
    rp_web_text_fields(reinterpret_cast<const float*>(boxes.data()),
                       static_cast<int>(boxes.size()));
    boxes_ = std::move(boxes);
  }

  const bool wanted = input.text_input_wanted();
  if (wanted != focused_) {
    rp_web_text_input(wanted ? 1 : 0);
    focused_ = wanted;
  }
  stray_frames_ = !wanted && rp_web_text_input_focused() ? stray_frames_ + 1 : 0;
  if (stray_frames_ > kStrayFocusFrames) {
    rp_web_text_input(0);
    stray_frames_ = 0;
  }
}

}  // namespace engine::web
