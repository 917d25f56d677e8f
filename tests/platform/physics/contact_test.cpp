#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_test_util.h"
#include "platform/core/log.h"

namespace {

using namespace physics_test;
using Journal = std::vector<std::string>;

// Notes every contact hook it receives as "<kind> <other>".
class ContactRecorder : public engine::Component {
 public:
  explicit ContactRecorder(Journal& journal) : journal_(journal) {}
  void on_contact_begin(GameObject& other) override { journal_.push_back("begin " + other.name()); }
  void on_contact_stay(GameObject& other) override { journal_.push_back("stay " + other.name()); }
  void on_contact_end(GameObject& other) override { journal_.push_back("end " + other.name()); }

 private:
  Journal& journal_;
};

// The game's ball: radius 0.05, on a rigid body, moved by the game (here, by the test).
GameObject& make_ball(World& world, Journal& journal) {
  GameObject& ball = make_sphere(world, "ball", {-1, 0, 0}, 0.05f);
  ball.add_component<engine::RigidBody>();
  ball.add_component<ContactRecorder>(journal);
  return ball;
}

struct Pass {
  const char* target;
  float offset;     // of the ball's line from the target's centre, across the motion
  int first, last;  // the first and last positions touching, in steps of 0.01
};

// The ball crosses a target of size 0.1 in steps of 0.01, one fixed step at each position. It
// touches from the first position at which the distance is <= 0 to the last: an exact touch
// counts, and a round target is round. Each step sweeps the ball from its last position, so
// the contact ends at the first step that starts clear of the target.
TEST(Contacts, BallCrossingSmallTargetsTouchesExactly) {
  const Pass passes[] = {
      {"box", 0, -10, 10},       {"box", 0.07f, -9, 9},      {"turned box", 0, -12, 12},
      {"cylinder", 0, -10, 10},  {"cylinder", 0.07f, -7, 7}, {"sphere", 0.07f, -7, 7},
      {"capsule", 0.07f, -7, 7},
  };
  for (const Pass& pass : passes) {
    SCOPED_TRACE(std::string(pass.target) + " at offset " + std::to_string(pass.offset));
    World world;
    Journal ball_journal, target_journal;
    GameObject* target = nullptr;
    const std::string kind = pass.target;
    if (kind == "box") target = &make_box(world, "target", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
    if (kind == "turned box")
      target = &make_box(world, "target", {0, 0, 0}, {0.1f, 0.1f, 0.1f}, 45);
    if (kind == "cylinder") target = &make_cylinder(world, "target", {0, 0, 0}, 0.05f, 0.1f);
    if (kind == "sphere") target = &make_sphere(world, "target", {0, 0, 0}, 0.05f);
    if (kind == "capsule") {
      target = &world.create_object("target");
      auto& capsule = target->add_component<engine::CapsuleCollider>();
      capsule.set_radius(0.05f);
      capsule.set_height(0.3f);
    }
    target->add_component<ContactRecorder>(target_journal);
    GameObject& ball = make_ball(world, ball_journal);

    int first = 100, last = -100, ends = 0, stays = 0;
    for (int k = -20; k <= 20; ++k) {
      ball.transform().set_position({k / 100.0f, 0, pass.offset});
      ball_journal.clear();
      world.step(0.02f);
      if (ball_journal == Journal{"begin target"}) first = std::min(first, k);
      if (ball_journal == Journal{"stay target"}) ++stays;
      if (ball_journal == Journal{"end target"}) {
        last = k - 2;
        ++ends;
      }
    }
    EXPECT_EQ(first, pass.first);
    EXPECT_EQ(last, pass.last);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(stays, pass.last - pass.first + 1);
    // The target hears the same, about the ball.
    EXPECT_EQ(target_journal.front(), "begin ball");
    EXPECT_EQ(target_journal.back(), "end ball");
    EXPECT_EQ(static_cast<int>(target_journal.size()), pass.last - pass.first + 3);
  }
}

// A ball moving its own diameter or more between two fixed steps touches every target its body
// passes through, at no position that a step sees: the step sweeps it along where it was at
// the end of each frame since the last step.
TEST(Contacts, AFastBallTouchesWhatItPassesBetweenSteps) {
  struct Case {
    const char* what;
    std::vector<Vec3> frame_ends;  // where the ball is at the end of each frame
    float frame_time;
    bool touched;
  };
  // A small round target at the origin, radius 0.02; the ball, radius 0.05, passes 0.06 from
  // its centre (0.04 from its surface) where no fixed step sees it.
  const Case cases[] = {
      {"crossing between two steps", {{-0.1f, 0, 0.06f}, {0.1f, 0, 0.06f}}, 0.02f, true},
      {"crossing at 0.08: clear", {{-0.1f, 0, 0.08f}, {0.1f, 0, 0.08f}}, 0.02f, false},
      // Two frames a step: the bend is at the end of the frame that has no step; a straight
      // line between the two steps' positions would pass 0.12 from the target.
      {"a bend at a frame between steps",
       {{-0.2f, 0, 0.12f}, {0, 0, 0.06f}, {0.2f, 0, 0.12f}},
       0.01f,
       true},
      {"the same bend further off",
       {{-0.2f, 0, 0.12f}, {0, 0, 0.08f}, {0.2f, 0, 0.12f}},
       0.01f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    Journal ball_journal, target_journal;
    GameObject& target = make_sphere(world, "target", {0, 0, 0}, 0.02f);
    target.add_component<ContactRecorder>(target_journal);
    GameObject& ball = make_ball(world, ball_journal);
    ball.transform().set_position(c.frame_ends.front());
    world.step(0.02f);  // a fixed step at the first position
    for (size_t i = 1; i < c.frame_ends.size(); ++i) {
      ball.transform().set_position(c.frame_ends[i]);
      world.step(c.frame_time);
    }
    for (int i = 0; i < 3; ++i) world.step(0.02f);
    const Journal expected = c.touched ? Journal{"begin ball", "end ball"} : Journal{};
    EXPECT_EQ(target_journal, expected);
  }
}

struct Touch {
  const char* where;
  bool round;    // the cylinder target, else the box
  Vec3 surface;  // a point on the target's surface
  Vec3 outward;  // a direction in which the surface point is the nearest one
};

// The ball put 2e-5 short of touching and 2e-5 into the target, by faces, edges, corners, the
// rim and the side of a cylinder: a loose test (GJK is off by ~1e-3 here) gets these wrong.
TEST(Contacts, TouchIsExactAllRound) {
  const float c30 = std::cos(glm::radians(30.0f)), s30 = std::sin(glm::radians(30.0f));
  const Touch touches[] = {
      {"box face", false, {0.05f, 0.01f, -0.02f}, {1, 0, 0}},
      {"box edge", false, {0.05f, 0.05f, 0}, {1, 1, 0}},
      {"box edge, off the bisector", false, {0.05f, 0, 0.05f}, {1, 0, 3}},
      {"box corner", false, {0.05f, 0.05f, 0.05f}, {1, 1, 1}},
      {"cylinder side", true, {0.05f * c30, 0.02f, 0.05f * s30}, {c30, 0, s30}},
      {"cylinder rim", true, {0, 0.05f, -0.05f}, {0, 1, -1}},
      {"cylinder rim, steep", true, {0.05f * c30, -0.05f, 0.05f * s30}, {c30, -4, s30}},
      {"cylinder cap", true, {0.02f, 0.05f, 0.01f}, {0, 1, 0}},
  };
  for (const Touch& touch : touches)
    for (float gap : {2e-5f, -2e-5f}) {
      SCOPED_TRACE(std::string(touch.where) + (gap > 0 ? ", short" : ", into"));
      World world;
      Journal journal;
      if (touch.round)
        make_cylinder(world, "target", {0, 0, 0}, 0.05f, 0.1f);
      else
        make_box(world, "target", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
      GameObject& ball = make_ball(world, journal);
      ball.transform().set_position(touch.surface + glm::normalize(touch.outward) * (0.05f + gap));
      world.step(0.02f);
      EXPECT_EQ(journal, gap > 0 ? Journal{} : Journal{"begin target"});
    }
}

// Shapes without a sphere go through Bullet's contact algorithms.
TEST(Contacts, ShapesWithoutSpheresMeetThroughBullet) {
  World world;
  Journal journal;
  make_box(world, "crate", {0, 0, 0}, {1, 1, 1});
  make_cylinder(world, "drum", {3, 0, 0}, 0.5f, 1);
  GameObject& mover = make_box(world, "mover", {-2, 0, 0}, {1, 1, 1});
  mover.add_component<engine::RigidBody>();
  mover.add_component<ContactRecorder>(journal);
  for (int k = -20; k <= 45; ++k) {
    mover.transform().set_position({k / 10.0f + 0.05f, 0, 0});
    world.step(0.02f);
  }
  // Touching the crate from x = -0.95 to 0.95, the drum from 2.05 to 3.95.
  Journal expected{"begin crate"};
  for (int i = 0; i < 19; ++i) expected.push_back("stay crate");
  expected.push_back("end crate");
  expected.push_back("begin drum");
  for (int i = 0; i < 19; ++i) expected.push_back("stay drum");
  expected.push_back("end drum");
  EXPECT_EQ(journal, expected);
}

TEST(Contacts, StayComesOnEveryFixedStep) {
  World world;
  Journal journal;
  make_box(world, "target", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
  make_ball(world, journal).transform().set_position({0.08f, 0, 0});
  for (int frame = 0; frame < 10; ++frame) world.step(0.01f);  // a fixed step every other frame
  EXPECT_EQ(journal,
            (Journal{"begin target", "stay target", "stay target", "stay target", "stay target"}));
  journal.clear();
  world.step(0.05f);  // two fixed steps in one frame
  EXPECT_EQ(journal, (Journal{"stay target", "stay target"}));
}

TEST(Contacts, StaticCollidersNeverMeet) {
  World world;
  Journal journal;
  GameObject& wall = make_box(world, "wall", {0, 0, 0}, {2, 2, 2});
  GameObject& post = make_cylinder(world, "post", {0.5f, 0, 0}, 0.5f, 2);
  make_sphere(world, "stone", {0, 0, 0}, 0.5f);
  wall.add_component<ContactRecorder>(journal);
  world.step(0.02f);
  world.step(0.02f);
  EXPECT_TRUE(journal.empty());

  // A rigid body on the post makes it meet both; disabled or taken away, its contacts end.
  auto& body = post.add_component<engine::RigidBody>();
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"begin post"}));
  body.set_enabled(false);
  world.step(0.02f);
  body.set_enabled(true);
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"begin post", "end post", "begin post"}));
  journal.clear();
  world.remove(body);
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"end post"}));
  journal.clear();
  world.step(0.02f);
  EXPECT_TRUE(journal.empty());
}

// A rigid body on an ancestor carries the colliders below it.
TEST(Contacts, RigidBodyOnAnAncestorAttachesChildColliders) {
  World world;
  Journal journal;
  make_box(world, "wall", {0, 0, 0}, {2, 2, 2});
  GameObject& root = world.create_object("root");
  root.add_component<engine::RigidBody>();
  GameObject& middle = world.create_object("middle", &root.transform());
  GameObject& child = make_sphere(world, "child", {0.5f, 0, 0}, 0.1f);
  child.transform().set_parent(&middle.transform());
  child.add_component<ContactRecorder>(journal);
  EXPECT_EQ(child.get_component<engine::SphereCollider>()->attached_rigid_body(),
            root.get_component<engine::RigidBody>());
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"begin wall"}));
  journal.clear();
  child.transform().set_parent(nullptr);  // off the body: static, and static meets static never
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"end wall"}));
}

// The colliders of one body, or of one object, move together and never meet each other.
TEST(Contacts, CollidersOfOneBodyNeverMeet) {
  World world;
  Journal journal;
  GameObject& body = make_sphere(world, "body", {0, 0, 0}, 0.5f);
  body.add_component<engine::RigidBody>();
  body.add_component<engine::BoxCollider>();
  body.add_component<ContactRecorder>(journal);
  make_sphere(world, "arm", {0.3f, 0, 0}, 0.5f).transform().set_parent(&body.transform());
  world.step(0.02f);
  EXPECT_TRUE(journal.empty());
  make_box(world, "wall", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
  world.step(0.02f);
  EXPECT_EQ(journal, (Journal{"begin wall", "begin wall"}));  // one for each of its colliders
}

// Disabling or deactivating ends the contact at the next step; an object that is removed is gone
// and named in no event at all, not even an end.
TEST(Contacts, DisablingEndsRemovingSilences) {
  World world;
  Journal ball_journal, left_journal, right_journal;
  GameObject& left = make_box(world, "left", {-0.1f, 0, 0}, {0.1f, 0.1f, 0.1f});
  GameObject& right = make_box(world, "right", {0.1f, 0, 0}, {0.1f, 0.1f, 0.1f});
  left.add_component<ContactRecorder>(left_journal);
  right.add_component<ContactRecorder>(right_journal);
  make_ball(world, ball_journal).transform().set_position({0, 0, 0});
  world.step(0.02f);
  EXPECT_EQ(ball_journal, (Journal{"begin left", "begin right"}));

  // Deactivated: the ball hears the end; the inactive object hears nothing.
  ball_journal.clear();
  left_journal.clear();
  left.set_active(false);
  world.step(0.02f);
  EXPECT_EQ(ball_journal, (Journal{"end left", "stay right"}));
  EXPECT_TRUE(left_journal.empty());

  // Back again: a new contact.
  ball_journal.clear();
  left.set_active(true);
  world.step(0.02f);
  EXPECT_EQ(ball_journal, (Journal{"begin left", "stay right"}));

  // Only the collider disabled: both objects are still there and both hear the end.
  ball_journal.clear();
  left_journal.clear();
  left.get_component<engine::BoxCollider>()->set_enabled(false);
  world.step(0.02f);
  EXPECT_EQ(ball_journal, (Journal{"end left", "stay right"}));
  EXPECT_EQ(left_journal, (Journal{"end ball"}));

  // Removed mid-contact: silence about it from then on, and the rest goes on.
  ball_journal.clear();
  world.remove(right);
  world.step(0.02f);
  world.step(0.02f);
  EXPECT_TRUE(ball_journal.empty());
  EXPECT_EQ(world.physics().collider_count(), 1);
}

// Removes the other object, and moves itself away, from inside its contact begin.
class Smasher : public engine::Component {
 public:
  void on_contact_begin(GameObject& other) override {
    world().remove(other);
    transform().translate({0, 10, 0});
    game_object().add_component<engine::BoxCollider>();  // the world changes under the step
    ++smashed;
  }
  int smashed = 0;
};

// All of a step's contacts are worked out before any handler runs, so a handler that removes or
// moves objects cannot spoil the rest of the step.
TEST(Contacts, HandlersMayRemoveAndMoveObjects) {
  World world;
  Journal target_journal;
  for (int i = 0; i < 3; ++i)
    make_box(world, "target" + std::to_string(i), {0.05f * (i - 1), 0, 0.09f}, {0.1f, 0.1f, 0.1f})
        .add_component<ContactRecorder>(target_journal);
  GameObject& ball = make_sphere(world, "ball", {0, 0, 0}, 0.05f);
  ball.add_component<engine::RigidBody>();
  auto& smasher = ball.add_component<Smasher>();
  world.step(0.02f);
  EXPECT_EQ(smasher.smashed, 3);
  // The targets were created first: they heard their begin before the ball removed them.
  EXPECT_EQ(target_journal, (Journal{"begin ball", "begin ball", "begin ball"}));
  EXPECT_EQ(world.find("target0"), nullptr);
  world.step(0.02f);
  EXPECT_EQ(smasher.smashed, 3);
}

// Steps the physics again from inside a handler.
class Restepper : public engine::Component {
 public:
  void on_contact_begin(GameObject&) override { world().physics().fixed_step(0.02f); }
};

TEST(Contacts, SteppingFromAHandlerIsRefused) {
  engine::Log::capture();
  {
    World world;
    make_box(world, "target", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
    GameObject& ball = make_sphere(world, "ball", {0, 0, 0}, 0.05f);
    ball.add_component<engine::RigidBody>();
    ball.add_component<Restepper>();
    world.step(0.02f);
    EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "fixed_step"), 1);
  }  // and the world goes with contacts still live
  engine::Log::stop_capture();
}

}  // namespace
