/*
 * Checks poses, object references and calendar time by small worked examples. The transform tests
 * build objects in the fixture's world, move them and read back directions, positions or angles;
 * the DateTime test needs no world and works on values alone.
 */
#include <gtest/gtest.h>

#include "platform/core/clock.h"
#include "support/world_fixture.h"

namespace {

using engine::Vec3;
using testing_support::WorldTest;

void expect_near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public WorldTest {};

TEST_F(TransformTest, PositiveTurnAboutUpTurnsForwardToTheRight) {
  engine::Transform& t = object("ball").transform();
  t.rotate(engine::kUp, 90);
  expect_near(t.forward(), {1, 0, 0});
  t.set_euler_angles({90, 0, 0});
  expect_near(t.forward(), {0, -1, 0});  // a positive x turn tips forward down
}

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
  struct Case {
    Vec3 set, read;
  };
  // -60 reads back as -60 + 360 = 300, and -90 as 270; angles already in range come back
  // unchanged.
  for (const Case& c : {Case{{0, -60, 0}, {0, 300, 0}}, Case{{0, 75, 0}, {0, 75, 0}},
                        Case{{-90, 0, 0}, {270, 0, 0}}, Case{{10, 20, 30}, {10, 20, 30}},
                        Case{{0, 0, 0}, {0, 0, 0}}}) {
    engine::Transform& t = object("t").transform();
    t.set_euler_angles(c.set);
    // Near 300 neighbouring floats lie about 3e-5 apart, so the default 1e-4 would leave room for
    // only a few rounding steps.
    expect_near(t.euler_angles(), c.read, 1e-3f);
  }
}

TEST_F(TransformTest, ChildFollowsParentAndLookAtFaces) {
  engine::Transform& parent = object("parent").transform();
  engine::Transform& child = object("child", &parent).transform();
  child.set_local_position({0, 0, 1});
  parent.set_position({1, 2, 3});
  parent.rotate(engine::kUp, 90);
  // The quarter turn takes the child's offset (0, 0, 1) to (1, 0, 0); added to the parent's (1, 2,
  // 3) it gives (2, 2, 3).
  expect_near(child.position(), {2, 2, 3});
  child.set_parent(nullptr);  // keeps the world pose
  expect_near(child.position(), {2, 2, 3});
  child.look_at({2, 2, 10});
  expect_near(child.forward(), {0, 0, 1});
  EXPECT_EQ(world.root_objects().size(), 2u);
}

TEST_F(TransformTest, RefsReadAsGoneAfterRemoval) {
  engine::GameObject& o = object("o");
  engine::Ref<engine::GameObject> ref(o);
  EXPECT_TRUE(ref);
  world.remove(o);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST(DateTime, TicksAndCivilFields) {
  // 2024-01-01 00:00:00 is 638396640000000000 ticks of 100 ns after 0001-01-01.
  EXPECT_EQ(engine::DateTime::from_civil(2024, 1, 1).ticks, 638396640000000000);
  EXPECT_EQ(engine::DateTime::from_civil(1, 1, 1).ticks, 0);
  // 2024 is a leap year, so 29 February exists, and one second carries through minute, hour, day
  // and month.
  auto t = engine::DateTime::from_civil(2024, 2, 29, 23, 59, 59).add_seconds(1);
  auto c = t.civil();
  EXPECT_EQ((std::array{c.year, c.month, c.day, c.hour, c.minute, c.second}),
            (std::array{2024, 3, 1, 0, 0, 0}));
  auto span =
      engine::DateTime::from_civil(2024, 1, 2, 1, 2, 3) - engine::DateTime::from_civil(2024, 1, 1);
  // Parts, not totals: the span is 25 h 2 min 3 s, so hours() gives 1 once the day is taken out.
  EXPECT_EQ(span.days(), 1);
  EXPECT_EQ(span.hours(), 1);
  EXPECT_EQ(span.minutes(), 2);
  EXPECT_EQ(span.seconds(), 3);
}

}  // namespace
