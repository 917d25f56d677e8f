/*
 * Checks buttons that exist only while code asks for them in each debug pass. A component requests
 * the names in its list, and the overlay answers whether that button was clicked. The test looks
 * up the objects behind the buttons to check their place, then presses one through simulated
 * input, which needs the event system added in the fixture.
 */
#include "platform/ui/debug_gui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "support/world_fixture.h"

namespace {

// Asks for the buttons it is told to, every pass, and counts their clicks.
class Buttons : public engine::Component {
 public:
  std::vector<std::string> wanted;
  std::vector<int> clicks;
  void on_debug_gui() override {
    // Counts belong to positions in wanted; shortening the list drops the counts past its end.
    clicks.resize(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i)
      if (world().debug_overlay().button(wanted[i], {200, 80})) ++clicks[i];
  }
};

class DebugGuiTest : public testing_support::WorldTest {
 protected:
  DebugGuiTest() {
    world.register_scene(0, "Empty", [](engine::World&) {});
  }
  // A reference member must be bound at initialisation, hence the lambda called on the spot. The
  // object is kept across loads so that it can go on asking after the scene change.
  Buttons& buttons = [this]() -> Buttons& {
    auto& object = world.create_object("Buttons");
    world.keep_across_loads(object);
    object.add_component<engine::EventSystem>();
    return object.add_component<Buttons>();
  }();
};

TEST_F(DebugGuiTest, ButtonsStandInTheCornerOneBelowTheOtherAndOnlyWhileAskedFor) {
  buttons.wanted = {"First", "Second"};
  world.debug_gui();
  engine::GameObject* first = world.debug_overlay().find("First");
  engine::GameObject* second = world.debug_overlay().find("Second");
  ASSERT_TRUE(first && second);
  // Screen y grows upwards, so the second button's top edge meets the first one's bottom edge.
  const engine::Rect a = first->get_component<engine::RectTransform>()->screen_rect();
  const engine::Rect b = second->get_component<engine::RectTransform>()->screen_rect();
  EXPECT_NEAR(a.min.x, 0, 0.5f);
  EXPECT_NEAR(a.max.y, world.screen().height, 0.5f);
  EXPECT_NEAR(b.max.y, a.min.y, 0.5f);
  EXPECT_NEAR(b.size().x, 200, 0.5f);
  EXPECT_NEAR(b.size().y, 80, 0.5f);

  // A scene load keeps them; a pass that no longer asks for one hides it.
  world.load_scene(0);
  buttons.wanted = {"First"};
  world.debug_gui();
  EXPECT_TRUE(first->active_in_hierarchy());
  EXPECT_FALSE(second->active_in_hierarchy());
  EXPECT_EQ(world.debug_overlay().find("Second"), nullptr);

  press(a.center());
  step();
  release();
  step();
  world.debug_gui();
  // The second pass must not report the same click again.
  world.debug_gui();
  EXPECT_EQ(buttons.clicks, std::vector<int>{1});
}

}  // namespace
