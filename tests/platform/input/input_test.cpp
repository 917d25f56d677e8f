/*
 * Runs scripted and immediate pointer actions through world steps, while a logging component
 * records the flags each frame sees.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/world_fixture.h"

namespace {

using testing_support::WorldTest;

// Writes down, every frame, what the pointer did: D(own), H(eld), U(p) or '.'.
class PointerLog : public engine::Component {
 public:
  void on_update() override {
    const engine::Input& in = world().input();
    std::string frame;
    if (in.pointer_down()) frame += 'D';
    if (in.pointer_held()) frame += 'H';
    if (in.pointer_up()) frame += 'U';
    // The space closes a frame, so "DH " is one frame and "D H " would be two.
    log += (frame.empty() ? "." : frame) + " ";
  }
  std::string log;
};

class InputTest : public WorldTest {
 protected:
  PointerLog& pointer = object("log").add_component<PointerLog>();
};

TEST_F(InputTest, ScriptedActionsLandOnTheirFrames) {
  script.press(3, {10, 10}).move(4, {20, 10}).release(5, {30, 10});
  step(6);
  // Frames count from 1, and the release frame no longer reports held, unlike a tap within one
  // frame.
  EXPECT_EQ(pointer.log, ". . DH H U . ");
  EXPECT_EQ(world.input().pointer_position(), engine::Vec2(30, 10));
}

TEST_F(InputTest, ATapBetweenTwoFramesIsSeenAsDownHeldAndUp) {
  press({5, 5});
  release();
  step(2);
  EXPECT_EQ(pointer.log, "DHU . ");
}

}  // namespace
