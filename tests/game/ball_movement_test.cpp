/*
 * Drives the ball through whole frames of a small arena and checks aiming, flight, shot counting,
 * pausing and level setup. A test builds the arena, runs one step so that the ball is set up, then
 * feeds presses, drags and keys or sets a route by hand, and reads the ball's public fields after
 * further steps. Unless a test passes its own frame time, a step is 1/60 second. Calls that have
 * to come before the ball exists, such as stored values, tuning or the settings object, stand
 * first in their tests.
 */
#include "game/ball_movement.h"

#include "flow/main_menu.h"
#include "game_arena.h"
#include "platform/render/volume.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace game_test {
namespace {

// The 10 is read as degrees per frame by the flight test. Three materials with distinct names let
// the floor tests tell from a name alone which entry was picked.
constexpr const char* kTenDegreesAFrame = R"({
  "lineOffsetSpeed": 5, "ballRotationSpeed": 10,
  "easeCurve": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}],
  "groundMaterials": [{"name": "M0", "color": [1, 0, 0]}, {"name": "M1", "color": [0, 1, 0]},
                      {"name": "M2", "color": [0, 0, 1]}]})";

// The result runs from 0 to 360 and not from -180 to 180, so a heading of -75 reads as 285.
float Heading(const BallMovement& ball) {
  return ball.transform().euler_angles().y;
}

class BallTest : public ArenaTest {
 protected:
  // Flies the ball from `from` along `route` with the path switched off.
  void Fly(BallMovement& ball, Vec3 from, std::vector<Vec3> route) {
    ball.showPath = false;
    ball.transform().set_position(from);
    // The ball gets a list of its own here, so the list held by the path component stays as it
    // was.
    ball.destinationPoints = std::make_shared<BallMovement::Points>(std::move(route));
    ball.currentPos = 0;
    // The flight runs while stopBall is true, whatever the name suggests; a press that begins an
    // aim sets it to false.
    ball.stopBall = true;
  }
  // Measures the whole turn away from the unrotated pose, without sign or axis. That is enough for
  // the 10 and 30 degrees read here, but it would not show a turn in the wrong direction.
  static float SkinTurn(const BallMovement& ball) {
    return glm::degrees(glm::angle(ball.ballsContainer->transform().local_rotation()));
  }
};

struct ClampCase {
  float start;
  float dragTo;  // viewport x, from 0.5
  // Given in the 0 to 360 form that Heading returns, so the lower limit of -75 is written as 285.
  float expected;
};

class HeadingClampTest : public BallTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(HeadingClampTest, TurnsThenClampsToSeventyFive) {
  BallMovement& ball = Ball();
  ball.rotationSpeed = 6000;
  step();
  // Set after the first step, so the ball's own setup has already run and cannot replace this
  // start heading.
  ball.transform().set_euler_angles({0, GetParam().start, 0});
  press(viewport_point(0.5f));
  // A frame with the finger held still at 0.5 gives the drag its starting point. The next frame
  // then sees one move of known size: to 0.7 it is -0.2 × 6000 / 60 = -20 degrees, which takes -60
  // to -80 and is held at -75.
  step(1, 0.1f);
  move(viewport_point(GetParam().dragTo));
  step(1, 0.1f);  // (0.5 - x) × 6000 / 60 degrees, whatever the frame time
  EXPECT_NEAR(Heading(ball), GetParam().expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Headings, HeadingClampTest,
                         ::testing::Values(ClampCase{70, 0.4f, 75},      // 70 + 10
                                           ClampCase{300, 0.5f, 300},    // -60 stays
                                           ClampCase{300, 0.6f, 290},    // -60 - 10
                                           ClampCase{10, 0.6f, 0},       // a drag right turns left
                                           ClampCase{300, 0.7f, 285}));  // -80

// The same drag, a tenth of the screen to the left in a fifth of a second, at several frame
// rates: the heading turns by the distance the finger moved, 0.1 × 3000 / 60 degrees, which
// at 60 frames a second is what the turn by frame time always gave.
class DragTest : public BallTest, public ::testing::WithParamInterface<int> {};

TEST_P(DragTest, TheSameDragTurnsTheSameAtEveryFrameRate) {
  const int fps = GetParam();
  const float dt = 1.0f / static_cast<float>(fps);
  BallMovement& ball = Ball();
  ball.rotationSpeed = 3000;
  step(1, dt);
  press(viewport_point(0.5f));
  step(1, dt);
  // Whole frames only: 6 at 30 frames a second, 12 at 60 and 28 at 144, where 28.8 is cut down.
  // The shorter drag time at 144 does not matter, because the turn depends on distance.
  const int frames = fps / 5;
  for (int i = 1; i <= frames; ++i) {
    // Each position is worked out from the start of the drag and not added to the last one, so the
    // final frame lands on 0.4 at every rate and rounding does not build up.
    move(viewport_point(0.5f - 0.1f * static_cast<float>(i) / static_cast<float>(frames)));
    step(1, dt);
  }
  step(3, dt);  // held still: no more turn
  EXPECT_NEAR(Heading(ball), 5, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(FramesPerSecond, DragTest, ::testing::Values(30, 60, 144));

struct FrameRate {
  float dt;
  // Five units a second times dt: 5 / 60 = 1/12 and 5 / 30 = 1/6.
  float stepLength;
};

class FlightTest : public BallTest, public ::testing::WithParamInterface<FrameRate> {};

TEST_P(FlightTest, FiveUnitsASecondAndTheSkinTurnsPerFrame) {
  // Comes before the ball is made, because the tuning asset is kept once it has been loaded.
  UseTuning(kTenDegreesAFrame);
  BallMovement& ball = Ball();
  step();
  // The only point is ten units away. Three steps cover half a unit at most, so the ball is still
  // under way at the last check.
  Fly(ball, {0, 0.05f, 0}, {{0, 0.05f, 10}});
  step(1, GetParam().dt);
  EXPECT_NEAR(ball.transform().position().z, GetParam().stepLength, 1e-5f);
  ExpectNear(ball.transform().forward(), {0, 0, 1});
  // Ten degrees at both frame rates: unlike the distance, the turn of the skin is not scaled by
  // the frame time.
  EXPECT_NEAR(SkinTurn(ball), 10, 1e-3f);
  step(2, GetParam().dt);
  EXPECT_NEAR(ball.transform().position().z, 3 * GetParam().stepLength, 1e-5f);
  EXPECT_NEAR(SkinTurn(ball), 30, 1e-3f);
  EXPECT_TRUE(ball.moving);
}

INSTANTIATE_TEST_SUITE_P(Rates, FlightTest,
                         ::testing::Values(FrameRate{1 / 60.0f, 1 / 12.0f},
                                           FrameRate{1 / 30.0f, 1 / 6.0f}));

TEST_F(BallTest, APointWithinReachCountsAsReachedAtOnce) {
  BallMovement& ball = Ball();
  step();
  // The ball starts 0.05 from the first point, which is inside ReachDistance, so that point is
  // used up without being flown to.
  Fly(ball, {0.05f, 0.05f, 1}, {{0, 0.05f, 1}, {1, 0.05f, 1}, {1, 0.05f, 2}, {0, 0.05f, 2}});
  step();
  EXPECT_EQ(ball.currentPos, 1);
  // Passing the point costs no frame: in the same step the ball already moves 1/12 towards the
  // second point and faces along +x.
  ExpectNear(ball.transform().position(), {0.05f + 1 / 12.0f, 0.05f, 1});
  ExpectNear(ball.transform().forward(), {1, 0, 0});

  step(120);  // the rest of the route and beyond: the last point counts once within reach
  // Four is the size of the route, so the index comes to rest one past the last point and goes no
  // further. At 1/12 a frame, 120 frames would cover ten units, while the route is about three
  // units long.
  EXPECT_EQ(ball.currentPos, 4);
  EXPECT_LT(glm::distance(ball.transform().position(), {0, 0.05f, 2}), BallMovement::ReachDistance);
  EXPECT_FALSE(ball.moving);
}

TEST_F(BallTest, CountsShotsAndReportsTheFailureEveryFrameOnceTheBallRests) {
  BallMovement& ball = StraightArena();
  // A hit here could empty the container, which completes the level, and the failure would then
  // not be asked for.
  Target({0.8f, 0.05f, 1});  // off the route: it stays
  UIPanels& hud = Hud();
  ball.BallInAlevel = 3;
  step();
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE("shot " + std::to_string(shot));
    Shoot();
    EXPECT_EQ(ball.numberofBalls, shot);
    // Holds for the third shot too: using up the last shot is not yet a failure while the ball is
    // still to fly.
    EXPECT_FALSE(hud.is_invoking("ShowFail"));
    FlyToTheEnd();
    step(60);  // home again
    EXPECT_TRUE(ball.controlUser);
  }
  EXPECT_TRUE(hud.is_invoking("ShowFail"));
  // Kept so that the press below can be shown to add no draw request, beyond the line being
  // inactive.
  const long drawn = Path().pathLine->draw_requests();
  Press();
  step();
  EXPECT_FALSE(Path().pathLine->active());
  EXPECT_EQ(Path().pathLine->draw_requests(), drawn);
  Release();
  // With no shots left, the press and release above are not counted as a fourth.
  EXPECT_EQ(ball.numberofBalls, 3);
  // Still asked after the first request would have come due: asked again every frame.
  step_seconds(3.5f);
  EXPECT_TRUE(hud.is_invoking("ShowFail"));
}

TEST_F(BallTest, APressOverTheInterfaceNeitherTurnsNorCountsTheShot) {
  GameObject& canvas = object("Canvas");
  canvas.set_layer(engine::Layers::kUI);
  canvas.add_component<engine::Canvas>();
  canvas.add_component<engine::RectTransform>().stretch();
  GameObject& button = object("Button", &canvas.transform());
  button.set_layer(engine::Layers::kUI);
  // Large enough for the press at the centre of the view to land on the button.
  button.add_component<engine::RectTransform>().size_delta = {300, 300};
  button.add_component<engine::Image>();

  BallMovement& ball = StraightArena();
  ball.rotationSpeed = 3000;
  step();
  press(viewport_point(0.5f, 0.5f));
  step();
  EXPECT_TRUE(ball.pointerOverUI);
  EXPECT_TRUE(ball.invalidInput);
  // Over free ground this drag would turn the ball by 0.4 × 3000 / 60 = 20 degrees, so a heading
  // of 0 shows that it was ignored.
  move(viewport_point(0.1f, 0.5f));
  step();
  EXPECT_NEAR(Heading(ball), 0, 1e-4f);
  Release();
  EXPECT_TRUE(ball.stopBall);
  EXPECT_EQ(ball.numberofBalls, 0);
  // The release ends the invalid state, so the next press is judged afresh.
  EXPECT_FALSE(ball.invalidInput);
}

TEST_F(BallTest, AShotWithAnEmptyRouteUsesTheShotAndMovesNothing) {
  BallMovement& ball = Ball();  // nothing to bounce off
  step();
  Shoot();
  // At 5 units a second, thirty frames would carry a flying ball 2.5 units, far more than the
  // tolerance below.
  step(30);
  EXPECT_EQ(ball.numberofBalls, 1);
  EXPECT_TRUE(ball.stopBall);
  ExpectNear(ball.transform().position(), kHome);
}

TEST_F(BallTest, ReviveGivesOneShotBackCentredAndFacingAhead) {
  BallMovement& ball = StraightArena();
  ball.BallInAlevel = 1;
  step();
  Shoot();
  FlyToTheEnd();
  // Moves the ball off centre and turns it by hand, so each thing that Revive puts right has
  // something to correct.
  ball.transform().set_position({0.3f, 0.05f, 0.2f});
  ball.transform().set_euler_angles({0, 40, 0});
  ball.Revive();
  // Checks the difference and not either number, so Revive may raise the limit or lower the count.
  EXPECT_EQ(ball.BallInAlevel - ball.numberofBalls, 1);
  EXPECT_TRUE(ball.showPath);
  // Only x is centred; the ball keeps the z of 0.2 at which it was revived.
  ExpectNear(ball.transform().position(), {0, 0.05f, 0.2f});
  ExpectNear(ball.transform().forward(), {0, 0, 1});
}

TEST_F(BallTest, DevelopmentKeysLeaveOneShotOrGiveOneBack) {
  BallMovement& ball = Ball();
  ball.BallInAlevel = 5;
  ball.numberofBalls = 2;
  key(engine::Key::KeypadMinus);
  step();
  // Minus sets the used shots to one below the limit, 5 - 1 = 4, whatever the count was before.
  // Plus then takes one used shot off, which leaves 3.
  EXPECT_EQ(ball.numberofBalls, 4);
  key(engine::Key::KeypadPlus);
  step();
  EXPECT_EQ(ball.numberofBalls, 3);
}

TEST_F(BallTest, PPausesTheGameAndPAgainCarriesOn) {
  StraightArena();
  step();
  key(engine::Key::P);
  step();
  ASSERT_TRUE(world.paused());
  const float time = world.time().time();
  step(3);
  EXPECT_TRUE(world.paused());
  // An exact comparison is right here, since no game time at all may pass while paused.
  EXPECT_EQ(world.time().time(), time);
  // One message for the whole pause, although several paused frames have run by now.
  EXPECT_EQ(infos_containing("press P to continue"), 1);

  key(engine::Key::P);
  step();
  EXPECT_FALSE(world.paused());
  // The frame that reads the key need not move the clock, so time is compared after one more.
  step();
  EXPECT_GT(world.time().time(), time);
}

TEST_F(BallTest, SetsTheLevelUp) {
  // Stored before the ball exists, because the choice of skin is read during its setup. Both skins
  // start inactive, so the active one was switched on by that setup.
  store.set_int("CurrentBall", 1);
  engine::Camera& camera = MainCamera();
  BallMovement& ball = Ball();
  step();
  // The ball's own mesh is hidden and the chosen skin is seen in its place.
  EXPECT_FALSE(ball.thisMeshRenderer->enabled());
  EXPECT_TRUE(ball.ballsContainer->transform().child(1).game_object().active_self());
  EXPECT_FALSE(ball.ballsContainer->transform().child(0).game_object().active_self());
  EXPECT_TRUE(camera.post_processing);
  EXPECT_EQ(camera.anti_aliasing, engine::AntiAliasing::FastApproximate);
  EXPECT_EQ(ball.pathScript.get(), &Path());
}

TEST_F(BallTest, FloorMaterialFollowsTheLevelNumber) {
  UseTuning(kTenDegreesAFrame);
  store.set_int(MainMenu::LevelNumberPrefString, 7);
  // The floor can be found in two ways. The tagged one is called "Floor", so only its tag can lead
  // to it; the other has no such tag and is found by its name.
  for (const bool tagged : {true, false}) {
    SCOPED_TRACE(tagged ? "tagged Ground" : "named ...Ground");
    GameObject& floor = object(tagged ? "Floor" : "Level Ground");
    if (tagged) floor.set_tag("Ground");
    auto& mesh = floor.add_component<engine::MeshRenderer>();
    BallMovement& ball = Ball();
    step();
    EXPECT_EQ(ball.ground.get(), &floor);
    ASSERT_TRUE(mesh.material());
    EXPECT_EQ(mesh.material()->name, "M1");  // 7 mod 3
    // Floor and ball both go, and a step passes, before the second round makes its own pair. A
    // floor left over could be found in place of the new one.
    world.remove(floor);
    world.remove(ball.game_object());
    step();
  }
}

TEST_F(BallTest, FloorCyclingPicksAMaterialEverySecond) {
  UseTuning(kTenDegreesAFrame);
  GameObject& floor = object("Ground");
  auto& mesh = floor.add_component<engine::MeshRenderer>();
  BallMovement& ball = Ball();
  step();
  ball.invoke("AnimateGround", 0);
  step();
  // Still pending after it has run, so each call asks for the next.
  EXPECT_TRUE(ball.is_invoking("AnimateGround"));
  std::set<std::string> seen;
  for (int i = 0; i < 30; ++i) {
    step_seconds(1);
    seen.insert(mesh.material()->name);
  }
  // A set compares which materials turned up during the thirty seconds, not their order or how
  // often each came.
  EXPECT_EQ(seen, (std::set<std::string>{"M0", "M1", "M2"}));
}

TEST_F(BallTest, AFlightBouncesTheTopWallAndLeavesTheStartZone) {
  BallMovement& ball = StraightArena();
  // Big enough to touch the wall before the bounce point counts as reached.
  ball.game_object().get_component<engine::SphereCollider>()->set_radius(0.15f);
  UIPanels& hud = Hud();
  auto& animator = world.find("Top")->add_component<engine::Animator>();
  // A short shift of 0.05 along z over half a second; only the fact that it plays matters here.
  const engine::AnimationClip shake{{{0, {0, 0, 0}}, {0.5f, {0, 0, 0.05f}}}};
  animator.states = {{"LeftAndRightsidewallAnim", shake}, {"topwallanim", shake}};
  step(3);
  EXPECT_TRUE(hud.BallsCountInPlaceBall->game_object().active_self());
  EXPECT_EQ(hud.BallsCountInPlaceBall->text, "X<size=80>3</size>");
  Shoot();
  // Twenty frames are about 1.67 units of flight, well clear of a start zone that is 0.2 deep.
  step(20);
  EXPECT_FALSE(ball.controlUser);
  EXPECT_FALSE(hud.BallsCountInPlaceBall->game_object().active_self());
  FlyToTheEnd();
  EXPECT_EQ(animator.play_count("LeftAndRightsidewallAnim"), 1);
  // The contact with the wall plays the animation once, not again for each frame of touching.
  EXPECT_EQ(animator.play_count("topwallanim"), 1);
  EXPECT_EQ(animator.current_state(), "topwallanim");
}

TEST_F(BallTest, InterfaceBindingsSwitchThePathOnlyOnValidInputAndStopTheBall) {
  BallMovement& ball = Ball();
  step();
  ball.showPath = false;
  ball.SetShowPath(true);
  EXPECT_TRUE(ball.showPath);
  ball.invalidInput = true;
  ball.SetShowPath(false);
  EXPECT_TRUE(ball.showPath);
  // invalidInput is still true at this point, so this also shows that SetStopBall, unlike
  // SetShowPath, does not look at it.
  ball.SetStopBall(true);
  EXPECT_TRUE(ball.stopBall);
  ball.SetStopBall(false);
  EXPECT_FALSE(ball.stopBall);
}

TEST_F(BallTest, ALevelStartedAloneMakesTheGlobalVolume) {
  Ball();
  // Looked up without a step in between: the volume is made while the ball is being put together.
  GameObject* volume = world.find("Global Volume");
  ASSERT_TRUE(volume);
  auto* component = volume->get_component<engine::Volume>();
  ASSERT_TRUE(component && component->profile);
  EXPECT_TRUE(component->is_global);
  EXPECT_EQ(errors_containing("Global Volume Profile"), 0);
}

TEST_F(BallTest, WithTheSettingsObjectThereIsNoExtraVolume) {
  // Has to come before Ball(), since the need for a volume is decided while the ball is created.
  Settings();
  Ball();
  EXPECT_EQ(world.find("Global Volume"), nullptr);
}

}  // namespace
}  // namespace game_test
