#include "platform/web/web_text_input.h"

#include <cstdlib>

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

void WebTextInput::follow(const Input& input) {
  const bool wanted = input.text_input_wanted();
  if (wanted == focused_) return;
  rp_web_text_input(wanted ? 1 : 0);
  focused_ = wanted;
}

}  // namespace engine::web
