#include "game/path_debug_rays.h"

#include "game/path_ray_casting.h"
#include "game_arena.h"

namespace game_test {
namespace {

class PathDebugRaysTest : public ArenaTest {};

TEST_F(PathDebugRaysTest, TheOverlayShowsEachCastOfTheLatestPathOnce) {
  BallMovement& ball = StraightArena();
  ball.game_object().add_component<PathDebugRays>();
  Press();
  const auto& rays = Path().DebugRays();
  ASSERT_FALSE(rays.empty());

  // Asked twice: the second round replaces the first rather than adding to it.
  world.debug_gui();
  world.debug_gui();
  const auto& lines = world.debug_lines().lines();
  ASSERT_EQ(lines.size(), rays.size());
  ExpectNear(lines[0].from, kHome);
  ExpectNear(lines[0].to, kTopWallPoint);
  EXPECT_EQ(lines[0].color, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
}

}  // namespace
}  // namespace game_test
