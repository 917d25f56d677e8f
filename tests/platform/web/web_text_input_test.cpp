#include "platform/web/web_text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::web {
namespace {

// One stroke as the game's text field reads it: a key, or a run of text.
std::vector<std::string> strokes_of(const Input& input) {
  std::vector<std::string> out;
  for (const auto& stroke : input.strokes()) {
    if (stroke.is_text)
      out.push_back(stroke.text);
    else
      out.push_back(stroke.key == Key::Backspace ? "<BS>"
                    : stroke.key == Key::Enter   ? "<CR>"
                                                 : "?");
  }
  return out;
}

TEST(WebTextInput, ThePagesQueueBecomesTextAndKeysInOrder) {
  struct Case {
    std::string typed;
    std::vector<std::string> strokes;
  };
  const Case cases[] = {
      {"Ann", {"Ann"}},
      {"Anx\bn", {"Anx", "<BS>", "n"}},
      {"\b\b", {"<BS>", "<BS>"}},
      {"Zoë\r", {"Zoë", "<CR>"}},
      {"\xe6\x97\xa5\xe6\x9c\xac", {"\xe6\x97\xa5\xe6\x9c\xac"}},  // a composed word, whole
  };
  for (const Case& c : cases) {
    Input input;
    WebTextInput::apply(c.typed, input);
    EXPECT_EQ(strokes_of(input), c.strokes) << c.typed;
  }
}

}  // namespace
}  // namespace engine::web
