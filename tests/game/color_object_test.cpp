/*
 * Follows targets from the ball's touch to their burst, the score and the end of the level. A
 * touch paints the target and adds it to the container's list; two seconds after the flight ends,
 * the listed entries burst together, leaving splashes and spills under a shared effects parent and
 * adding to the score. The fixture makes the settings object and HUD first, and each test steps
 * once before it flies a route. Several tests keep a spare target out of reach, because an empty
 * container completes the level.
 */
#include "game/color_object.h"

#include "flow/level_complete_panel.h"
#include "game/color_object_parent.h"
#include "game_arena.h"

namespace game_test {
namespace {

// Looks at direct children only and gives 0 for a null parent, so the counts can be asked before
// the effects parent exists.
int ChildrenNamed(const GameObject* parent, const std::string& name) {
  if (!parent) return 0;
  int count = 0;
  for (const engine::Transform* child : parent->transform().children())
    count += child->game_object().name() == name ? 1 : 0;
  return count;
}

class TargetTest : public ArenaTest {
 protected:
  TargetTest() {
    Settings();
    hud = &Hud();
    // A marker text: it tells a label that was never written from one that was written and then
    // cleared to "".
    hud->Addedscore->text = "untouched";
  }

  // Flies a route given as the path's own list, as a shot does, and waits for its end.
  void FlyRoute(BallMovement& ball, std::vector<Vec3> route) {
    // Path() goes through the ball's pathScript, so callers make the ball and step once before
    // they fly a route.
    PathRayCasting& path = Path();
    *path.linePositions = std::move(route);
    ball.showPath = false;
    // Ball and path share one list from here on, and showPath is off so that aiming does not
    // refill it during the flight.
    ball.destinationPoints = path.linePositions;
    ball.currentPos = 0;
    ball.stopBall = true;
    ball.controlUser = false;
    FlyToTheEnd();
  }

  int Splashes() const { return ChildrenNamed(ColorObject::fxParent.get(), "Splash"); }
  int Spills() const { return ChildrenNamed(ColorObject::fxParent.get(), "Spill"); }

  UIPanels* hud = nullptr;
};

// Out along x = 0 through three targets, across, and home along a diagonal that misses them.
const std::vector<Vec3> kThroughThree = {kHome, {0, 0.05f, 2}, {1, 0.05f, 2}};

TEST_F(TargetTest, AFlightThroughThreeTargetsBurstsThemTwoSecondsAfterItEnds) {
  BallMovement& ball = Ball();
  ColorObjectParent& container = Container();
  std::vector<ColorObject*> hit;
  // Ball and target radii add up to 0.15, so a flight along x = 0 goes straight through all three,
  // nearest first.
  for (float z : {0.5f, 1.0f, 1.5f}) hit.push_back(&Target({0, 0.05f, z}));
  Target({-0.8f, 0.05f, 1});  // never touched
  step();

  FlyRoute(ball, kThroughThree);
  // The list keeps the order of touch, and the spare target is not in it.
  ASSERT_EQ(container.AllChilds.size(), 3u);
  EXPECT_EQ(container.AllChilds[0].get(), &hit[0]->game_object());
  EXPECT_EQ(hit[1]->meshRenderer->material(), paint);
  EXPECT_EQ(hit[2]->rb->mass(), 0);
  EXPECT_EQ(Played("hit"), 3);

  // The two checks lie on either side of the two second delay, at 1.9 and 2.05 seconds.
  step_seconds(1.9f);
  EXPECT_EQ(Splashes(), 0);
  EXPECT_EQ(hud->Addedscore->text, "untouched");
  step_seconds(0.15f);
  EXPECT_EQ(Splashes(), 3);
  EXPECT_EQ(Spills(), 3);
  EXPECT_EQ(hud->score, 3);
  EXPECT_EQ(hud->scoreText->text, "3");
  EXPECT_EQ(hud->Addedscore->text, "+3");
  // One blast for the whole group, while the hit sound above came once per target.
  EXPECT_EQ(Played("blast"), 1);
  EXPECT_TRUE(container.AllChilds.empty());
  // Burst targets have left the container, and the one that remains is the spare.
  EXPECT_EQ(container.ChildCount(), 1);

  // The spill lies under its target at the container's height; the splash sits at the target.
  GameObject& spill = ColorObject::fxParent->transform().child(1).game_object();
  ExpectNear(spill.transform().position(), {0, 0, 0.5f});
  auto* particles = world.find("Splash")->get_component<engine::ParticleSystem>();
  EXPECT_EQ(particles->start_color, ColorObject::SplashColor);
  EXPECT_EQ(particles->renderer_material, paint);

  // The added score stays for about half a second after the burst: still there 2.5 seconds after
  // the flight, gone at 2.6.
  step_seconds(0.45f);
  EXPECT_EQ(hud->Addedscore->text, "+3");
  step_seconds(0.1f);
  EXPECT_EQ(hud->Addedscore->text, "");
}

TEST_F(TargetTest, ATargetTouchedTwiceBurstsTwice) {
  BallMovement& ball = Ball();
  ColorObject& target = Target({0, 0.05f, 1});
  Target({-0.8f, 0.05f, 1});
  step();
  FlyRoute(ball, {kHome, {0, 0.05f, 2}, {0, 0.05f, -0.5f}});  // out and back over it
  // The same target is listed twice, as a second touch adds another entry. playedSound holds the
  // sound to one play, but burst, spill and score go by entries.
  EXPECT_EQ(Container().AllChilds.size(), 2u);
  EXPECT_EQ(Played("hit"), 1);
  EXPECT_TRUE(target.playedSound);
  step_seconds(2.1f);
  EXPECT_EQ(Splashes(), 2);
  EXPECT_EQ(Spills(), 2);
  EXPECT_EQ(hud->score, 2);
  EXPECT_EQ(hud->Addedscore->text, "+2");
}

TEST_F(TargetTest, AFlightThatHitsNothingSchedulesNoBurst) {
  BallMovement& ball = Ball();
  ColorObject& target = Target({0.8f, 0.05f, 1});
  step();
  FlyRoute(ball, kThroughThree);
  step();
  EXPECT_FALSE(target.is_invoking("StartScalling"));
  // Well past the two second delay, so a burst that had been scheduled would have shown by now.
  step_seconds(3);
  EXPECT_EQ(hud->Addedscore->text, "untouched");
  EXPECT_EQ(Splashes(), 0);
  EXPECT_EQ(hud->score, 0);
}

TEST_F(TargetTest, OnlyTheBallPaintsATarget) {
  Ball();
  ColorObject& target = Target({0, 0.05f, 1});
  // The stone sits right inside the target with a collider and a body of its own, so there is
  // contact; what it lacks is being the ball.
  GameObject& stone = object("Stone");
  stone.transform().set_position({0, 0.05f, 1});
  stone.add_component<engine::SphereCollider>().set_radius(0.1f);
  stone.add_component<engine::RigidBody>();
  step(2);
  EXPECT_TRUE(target.meshRenderer);
  EXPECT_NE(target.meshRenderer->material(), paint);
  EXPECT_TRUE(Container().AllChilds.empty());
  EXPECT_EQ(Played("hit"), 0);
}

TEST_F(TargetTest, TheBallEasesHomeAFifthOfTheWayPerTenthOfASecond) {
  BallMovement& ball = Ball();
  Target({0.8f, 0.05f, 1});
  step();
  FlyRoute(ball, {kHome, {0, 0.05f, 2}});
  const Vec3 end = ball.transform().position();
  // The share of the remaining way covered in a frame is five times the frame time: 5 × 0.02 = 0.1
  // here, and 5 × 0.2 = 1 in the next step, which lands exactly on home.
  step(1, 0.02f);  // 10 % of the way
  ExpectNear(ball.transform().position(), end + 0.1f * (kHome - end));
  step(1, 0.2f);  // all of it
  ExpectNear(ball.transform().position(), kHome);
}

TEST_F(TargetTest, TheNextPressInTheStartZoneBeginsTheNextAim) {
  StartZone();
  Wall("Top", "Blocks", {0, 0.05f, 2.05f}, {3, 0.3f, 0.1f});
  BallMovement& ball = Ball();
  Target({0.8f, 0.05f, 1});
  step();
  Shoot();
  FlyToTheEnd();
  step(60);
  ASSERT_TRUE(ball.controlUser);
  Press();
  EXPECT_FALSE(ball.stopBall);
  EXPECT_TRUE(ball.showPath);
  EXPECT_EQ(ball.currentPos, 0);
  // The press drops the old route, so the ball cannot set off along it again.
  EXPECT_TRUE(ball.destinationPoints->empty());
  step();
  EXPECT_TRUE(Path().pathLine->active());
  // The heading the flight left (facing home) is clamped as soon as turning is allowed.
  const float heading = ball.transform().euler_angles().y;
  // Turns the 0 to 360 reading into a signed angle first: 285 becomes -75, whose size is within
  // the limit.
  EXPECT_LE(std::abs(heading > 180 ? heading - 360 : heading), BallMovement::MaxHeading + 1e-3f);
}

TEST_F(TargetTest, NoTargetLeftCompletesTheLevelInTheNextFrame) {
  GameObject& panel = object("Level Complete");
  panel.set_active(false);
  hud->levelCompletePanel = panel.add_component<LevelCompletePanel>();
  BallMovement& ball = Ball();
  Target({0, 0.05f, 1});
  step();
  FlyRoute(ball, kThroughThree);
  // Stops in the very frame of the burst, so that the next frame can be checked by itself. The
  // limit of 200 frames is about 3.3 seconds, beyond the two second delay.
  for (int i = 0; i < 200 && Splashes() == 0; ++i) step();
  ASSERT_EQ(Splashes(), 1);
  EXPECT_FALSE(panel.active_self());
  step();
  EXPECT_EQ(Container().ChildCount(), 0);
  EXPECT_TRUE(panel.active_self());
  step(5);
  // The container stays empty during the five extra frames, yet the level number rises by one
  // only.
  EXPECT_EQ(store.get_int("LevelNumber", 0), 1);
}

}  // namespace
}  // namespace game_test
