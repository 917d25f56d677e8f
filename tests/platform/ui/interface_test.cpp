#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec2;
using testing_support::WorldTest;

class InterfaceTest : public WorldTest {
 protected:
  InterfaceTest() {
    world.screen() = {540, 960};  // half the reference resolution: canvas scale 0.5
    canvas.add_component<engine::Canvas>();
    canvas.add_component<engine::RectTransform>();
    object("events").add_component<engine::EventSystem>();
  }

  // A raycast-target image of size (w, h) canvas units centred at pos (from the canvas centre).
  engine::GameObject& element(const std::string& name, Vec2 pos, Vec2 size,
                              engine::Transform* parent = nullptr) {
    engine::GameObject& o = object(name, parent ? parent : &canvas.transform());
    o.set_layer(engine::Layers::kUI);
    auto& rect = o.add_component<engine::RectTransform>();
    rect.size_delta = size;
    rect.anchored_position = pos;
    o.add_component<engine::Image>();
    return o;
  }

  void tap(Vec2 at) {
    press(at);
    step();
    release();
    step();
  }

  engine::GameObject& canvas = object("canvas");
};

TEST_F(InterfaceTest, LayoutFollowsAnchorsPivotAndScale) {
  engine::GameObject& panel = element("panel", {0, 0}, {400, 200});
  const engine::Rect r = panel.get_component<engine::RectTransform>()->screen_rect();
  EXPECT_FLOAT_EQ(r.min.x, 270 - 100);
  EXPECT_FLOAT_EQ(r.max.y, 480 + 50);

  auto& corner = element("corner", {10, -10}, {100, 100}, &panel.transform())
                     .get_component<engine::RectTransform>()[0];
  corner.set_anchors({0, 1}, {0, 1});
  corner.pivot = {0, 1};
  panel.transform().set_local_scale({0.5f, 0.5f, 1});  // scales about the panel's pivot
  const engine::Rect c = corner.screen_rect();
  EXPECT_FLOAT_EQ(c.min.x, 270 - 50 + 2.5f);
  EXPECT_FLOAT_EQ(c.max.y, 480 + 25 - 2.5f);
  EXPECT_FLOAT_EQ(c.size().x, 25);
}

TEST_F(InterfaceTest, RaycastListsTopmostFirstAndGroupsCanLetThrough) {
  engine::GameObject& back = element("back", {0, 0}, {400, 400});
  engine::GameObject& front = element("front", {0, 0}, {100, 100});
  auto hits = engine::EventSystem::raycast(world, {270, 480});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object, &front);
  EXPECT_EQ(hits[1].object, &back);
  EXPECT_EQ(hits[0].layer, engine::Layers::kUI);

  front.add_component<engine::CanvasGroup>().blocks_raycasts = false;
  hits = engine::EventSystem::raycast(world, {270, 480});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object, &back);
  EXPECT_TRUE(engine::EventSystem::raycast(world, {5, 5}).empty());
}

TEST_F(InterfaceTest, AButtonClicksOnlyWhenReleasedOnIt) {
  engine::GameObject& o = element("button", {0, 0}, {200, 100});
  int clicks = 0;
  o.add_component<engine::Button>().on_click.add([&] { ++clicks; });
  tap({270, 480});
  EXPECT_EQ(clicks, 1);

  press({270, 480});
  step();
  move({10, 10});
  release();
  step();
  EXPECT_EQ(clicks, 1);  // released elsewhere: no click
}

TEST_F(InterfaceTest, AFocusedFieldTakesTypedTextAndAsksForTheKeyboard) {
  engine::GameObject& o = element("field", {0, 0}, {400, 100});
  auto& label = object("label", &o.transform()).add_component<engine::Text>();
  auto& field = o.add_component<engine::InputField>();
  field.text_label = &label;
  field.character_limit = 5;
  std::string ended;
  field.on_end_edit = [&](const std::string& t) { ended = t; };

  tap({270, 480});
  ASSERT_TRUE(field.focused());
  EXPECT_TRUE(world.input().text_input_wanted());
  EXPECT_FLOAT_EQ(world.input().text_area_min().x, 170);
  EXPECT_TRUE(field.caret_visible());

  world.input().type_text("Zoë ✓xyz");  // eight letters: the limit keeps five
  step();
  EXPECT_EQ(field.text, "Zoë ✓");
  EXPECT_EQ(label.text, "Zoë ✓");
  key(engine::Key::Backspace);  // takes the whole last letter, not one byte of it
  step();
  EXPECT_EQ(field.text, "Zoë ");

  key(engine::Key::Enter);
  step();
  EXPECT_FALSE(field.focused());
  EXPECT_FALSE(world.input().text_input_wanted());
  EXPECT_EQ(ended, "Zoë ");
}

// A page that must open a phone's keyboard within the touch learns beforehand where a tap would
// focus a field: each field a press would reach is offered with its rectangle, frame by frame.
TEST_F(InterfaceTest, AFieldIsOfferedWhileATapWouldReachIt) {
  engine::GameObject& o = element("field", {0, 0}, {400, 100});
  o.add_component<engine::InputField>();
  engine::GameObject& cover = element("cover", {0, 0}, {600, 300});
  auto offered = [&] {
    step();
    return world.input().text_fields();
  };
  using Areas = std::vector<engine::Input::Area>;
  EXPECT_EQ(offered(), Areas{}) << "under a panel that takes the press";

  cover.add_component<engine::CanvasGroup>().blocks_raycasts = false;
  EXPECT_EQ(offered(), (Areas{{{170, 455}, {370, 505}}})) << "under a panel that lets it through";

  cover.set_active(false);
  o.transform().set_local_scale({0.5f, 0.5f, 1});  // a panel popping in
  EXPECT_EQ(offered(), (Areas{{{220, 467.5f}, {320, 492.5f}}}));

  tap({270, 480});  // focused, it is still where a tap lands
  EXPECT_EQ(world.input().text_fields().size(), 1u);

  o.set_active(false);
  EXPECT_EQ(offered(), Areas{}) << "hidden";
}

// Strokes that arrive between two frames all count, in order, as if typed slowly.
TEST_F(InterfaceTest, EveryStrokeOfOneFrameCountsInOrder) {
  enum Stroke { kBack, kEnter };
  struct Case {
    const char* start;
    std::vector<std::variant<const char*, Stroke>> strokes;
    const char* text;
    bool still_focused;
  };
  const Case cases[] = {
      {"Zoë12", {kBack, kBack, kBack}, "Zo", true},
      {"Zoë12", {kBack, "ab", kBack, "c"}, "Zoë1ac", true},
      {"ab", {"✓", kBack, kBack, "x"}, "ax", true},
      {"abcdefgh",
       {"xyz", kBack},
       "abcdefg",
       true},  // past the limit: dropped before the Backspace
      {"ab", {"c", kEnter, "d", kBack}, "abc", false},  // Enter ends the edit; the rest is not its
      {"", {kBack, kBack, "é", "ü"}, "éü", true},
  };
  engine::GameObject& o = element("field", {0, 0}, {400, 100});
  auto& field = o.add_component<engine::InputField>();
  field.character_limit = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    field.set_text(c.start);
    if (!field.focused()) tap({270, 480});
    step();
    ASSERT_TRUE(field.focused());
    const long frame = next_frame();
    for (const auto& stroke : c.strokes) {
      if (const auto* text = std::get_if<const char*>(&stroke))
        script.text(frame, *text);
      else
        script.key(frame,
                   std::get<Stroke>(stroke) == kBack ? engine::Key::Backspace : engine::Key::Enter);
    }
    step();
    EXPECT_EQ(field.text, c.text);
    EXPECT_EQ(field.focused(), c.still_focused);
  }
}

}  // namespace
