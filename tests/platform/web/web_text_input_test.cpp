#include "platform/web/web_text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/play_area.h"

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

// The page hit-tests a touch against the game's fields in fractions of its canvas: a field's
// screen rectangle (y up, in the play area) lands there wherever the play area sits.
TEST(WebTextInput, AFieldsRectangleLandsOnTheCanvasAroundThePlayArea) {
  struct Case {
    const char* shape;
    int width, height;
    Input::Area area;
    WebTextInput::CanvasBox box;
  };
  const Case cases[] = {
      {"the play area's own shape",
       540,
       960,
       {{170, 455}, {370, 505}},
       {170 / 540.f, 1 - 505 / 960.f, 370 / 540.f, 1 - 455 / 960.f}},
      {"pillarboxed", 1200, 600, {{0, 0}, {360, 600}}, {0.35f, 0, 0.65f, 1}},
      {"letterboxed", 540, 1200, {{0, 0}, {540, 960}}, {0, 0.1f, 1, 0.9f}},
      {"a device pixel ratio of 2",
       1080,
       1920,
       {{340, 910}, {740, 1010}},
       {340 / 1080.f, 1 - 1010 / 1920.f, 740 / 1080.f, 1 - 910 / 1920.f}},
  };
  for (const Case& c : cases) {
    const PlayArea play = PlayArea::fit(c.width, c.height);
    const auto box = WebTextInput::on_canvas(c.area, Vec2(play.x, play.y), c.width, c.height);
    EXPECT_NEAR(box.left, c.box.left, 1e-6) << c.shape;
    EXPECT_NEAR(box.top, c.box.top, 1e-6) << c.shape;
    EXPECT_NEAR(box.right, c.box.right, 1e-6) << c.shape;
    EXPECT_NEAR(box.bottom, c.box.bottom, 1e-6) << c.shape;
  }
}

}  // namespace
}  // namespace engine::web
