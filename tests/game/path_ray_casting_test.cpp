/*
 * Builds small arenas of tagged walls, presses the pointer and compares the points that the ray
 * casts leave in linePositions. A cast appends its origin and not the point it hits, so a bounce
 * enters the path when the next cast leaves from it. That one list is shared: the line draws from
 * it, and the ball holds it as destinationPoints after release. Most tests run whole frames, while
 * one calls DrawPath directly to check the tag rules cast by cast.
 */
#include "game/path_ray_casting.h"

#include "game_arena.h"

namespace game_test {
namespace {

class PathTest : public ArenaTest {};

TEST_F(PathTest, AStraightShotKeepsTheWallPointAndTheStartZonePoint) {
  StraightArena();
  Press();
  ExpectPath(Points(), {kHome, kTopWallPoint, kStartZonePoint});
  EXPECT_TRUE(Path().pathLine->active());
  EXPECT_EQ(&Path().pathLine->points(), Path().linePositions.get());
}

// The wall faces lie at x = -1 and x = 1, so the 45 degree shot bounces at (-1, 1), (1, 3) and
// (-1, 5) in x and z, then meets the zone's face at (0, 6). Three points are in by then, so the
// cast from (-1, 5) appends nothing and the path ends at (1, 3).
TEST_F(PathTest, StopsAtTheBounceBeforeTheStartZoneOnceThreePointsAreIn) {
  // Left wall, right wall, left wall, then a zone tagged "Start" ahead.
  Wall("Left", "Blocks", {-1.05f, 0.05f, 4}, {0.1f, 0.3f, 10});
  Wall("Right", "Blocks", {1.05f, 0.05f, 4}, {0.1f, 0.3f, 10});
  Wall("Goal Zone", "Start", {0, 0.05f, 6.5f}, {1.8f, 0.3f, 1});
  BallMovement& ball = Ball({0, 0.05f, 0});
  ball.transform().set_euler_angles({0, -45, 0});
  step();
  ball.showPath = true;
  step();
  ExpectPath(Points(), {{0, 0.05f, 0}, {-1, 0.05f, 1}, {1, 0.05f, 3}});
}

TEST_F(PathTest, NeverHoldsMoreThanMaxPoints) {
  StraightArena(2);
  Press();
  ExpectPath(Points(), {kHome, kTopWallPoint});
  // The first cast and at most maxPoints rounds.
  EXPECT_LE(Path().DebugRays().size(), 3u);
}

// The first cast meets the wall with an empty path and appends its origin once. The cast from
// kStartZonePoint meets the same wall with two points in, so both words take effect and that
// origin goes in twice.
TEST_F(PathTest, ATagWithBothWordsAppendsTheOriginTwice) {
  StartZone();
  Wall("Top", "StartBlocks", {0, 0.05f, 2.05f}, {3, 0.3f, 0.1f});
  Ball(kHome, 4);
  Press();
  ExpectPath(Points(), {kHome, kTopWallPoint, kStartZonePoint, kStartZonePoint});
}

TEST_F(PathTest, AnEmptyOrZeroPathDrawsNothing) {
  BallMovement& ball = Ball();  // no walls: the first cast misses
  Press();
  EXPECT_TRUE(Points().empty());
  ball.showPath = false;
  // The limit changes while the path is hidden. With a wall now ahead, the zero limit is what
  // keeps the path empty, not a miss.
  Path().maxPoints = 0;
  Wall("Top", "Blocks", {0, 0.05f, 2.05f}, {3, 0.3f, 0.1f});
  ball.showPath = true;
  step();
  EXPECT_TRUE(Points().empty());
}

TEST_F(PathTest, FollowsTheHeadingWhileHeldAndFreezesOnRelease) {
  // A wall slanted across the arena, so that every heading gives another bounce point.
  StartZone();
  Wall("Slant", "Blocks", {0, 0.05f, 2.5f}, {6, 0.3f, 0.1f}, 20);
  Wall("Left", "Blocks", {-1.55f, 0.05f, 1}, {0.1f, 0.3f, 8});
  Wall("Right", "Blocks", {1.55f, 0.05f, 1}, {0.1f, 0.3f, 8});
  BallMovement& ball = Ball();
  ball.rotationSpeed = 3000;
  Press(0.5f);
  const auto aimed = Points();
  ASSERT_GE(aimed.size(), 2u);

  move(viewport_point(0.48f));
  step();
  const auto turned = Points();
  ASSERT_GE(turned.size(), 2u);
  // Point 0 is where the ball stands, so the turn shows in point 1, the first bounce.
  EXPECT_GT(glm::distance(turned[1], aimed[1]), 0.01f);

  Release();
  const auto frozen = Points();
  EXPECT_EQ(ball.destinationPoints, Path().linePositions);
  move(viewport_point(0.3f));
  step(30);
  ExpectPath(Points(), frozen);
  EXPECT_FALSE(Path().pathLine->active());
}

TEST_F(PathTest, LineIsOneFortiethOfTheScreenWideInTheBallsColour) {
  world.screen().width = 720;
  store.set_int("CurrentBall", 1);
  StraightArena();
  step();
  // 720 / 40 = 18.
  EXPECT_FLOAT_EQ(Path().pathLine->width(), 18);
  EXPECT_EQ(Path().pathLine->color(), (engine::Color32{0, 128, 255, 255}));
  EXPECT_EQ(Path().pathLine->type(), engine::ScreenLine::Type::Continuous);
  EXPECT_EQ(Path().pathLine->game_object().name(), "Path");
}

TEST_F(PathTest, TextureOffsetCrawlsOnlyWhileThePathShows) {
  UseTuning(R"({"lineOffsetSpeed": 4, "ballRotationSpeed": 10,
                "easeCurve": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 0}],
                "groundMaterials": []})");
  StraightArena();
  Press();
  step(9, 0.1f);
  // Press accounts for one frame of 1/60 s and the nine steps for 0.9 s, so the offset is 4 *
  // 0.9167, about 3.667.
  EXPECT_NEAR(Path().pathLine->texture_offset(), 4 * (1 / 60.0f + 0.9f), 1e-4f);
  BallMovement::instance->showPath = false;
  const float offset = Path().pathLine->texture_offset();
  step(5);
  EXPECT_EQ(Path().pathLine->texture_offset(), offset);
}

TEST_F(PathTest, OneCastAppendsByTheTagRulesAndReflectsTheDirection) {
  StraightArena();
  step();
  // The tag rules depend on how many points are already in, so the casts below start from an empty
  // list.
  Path().linePositions->clear();
  // A wall: the origin enters the path and the ray comes straight back.
  std::optional<outPoints> wall = Path().DrawPath(kHome, {0, 0, 1});
  ASSERT_TRUE(wall.has_value());
  EXPECT_NEAR(glm::distance(wall->HitPoint, kTopWallPoint), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(wall->Direction, Vec3{0, 0, -1}), 0, 1e-4f);
  ExpectPath(Points(), {kHome});
  // The start zone with one point in: the bounce enters the path.
  ASSERT_TRUE(Path().DrawPath(kTopWallPoint, {0, 0, -1}).has_value());
  ExpectPath(Points(), {kHome, kTopWallPoint});
  // A miss returns nothing and appends nothing.
  EXPECT_FALSE(Path().DrawPath(kHome, {1, 0, 0}).has_value());
  ExpectPath(Points(), {kHome, kTopWallPoint});
  // The start zone with three points in appends nothing.
  Path().linePositions->push_back(kStartZonePoint);
  // A returned value means that the ray hit something, not that a point was added.
  ASSERT_TRUE(Path().DrawPath(kTopWallPoint, {0, 0, -1}).has_value());
  ExpectPath(Points(), {kHome, kTopWallPoint, kStartZonePoint});
}

TEST_F(PathTest, PKeyPausesTheGame) {
  StraightArena();
  step();
  key(engine::Key::P);
  step();
  EXPECT_TRUE(world.paused());
}

}  // namespace
}  // namespace game_test
