#pragma once

#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/pointer_handler.h"

namespace engine {

class Text;

// A one-line text entry. A click focuses it; while focused it takes typed text (UTF-8) and
// Backspace, and Enter or a press elsewhere ends the edit. The text it shows goes to its label.
class InputField : public Component, public PointerHandler {
 public:
  std::string text;
  int character_limit = 0;  // 0: no limit (in characters, not bytes)
  Text* text_label = nullptr;
  Text* placeholder = nullptr;
  std::function<void(const std::string&)> on_value_changed;
  std::function<void(const std::string&)> on_end_edit;

  bool focused() const { return focused_; }
  void focus();
  void end_edit();
  void set_text(const std::string& value);
  // Characters (code points) in text.
  static size_t length_of(const std::string& utf8);

  // The caret blinks at the end of the text while the field is focused.
  bool caret_visible() const;

  void on_pointer_click() override { focus(); }
  void on_update() override;
  void on_disable() override { end_edit(); }

 private:
  // Tells the input where this field is while a tap would reach it.
  void offer_area();
  void refresh_labels();
  std::string cleaned(const std::string& value) const;
  bool focused_ = false;
  bool focused_this_frame_ = false;
  double focus_time_ = 0;
};

}  // namespace engine
