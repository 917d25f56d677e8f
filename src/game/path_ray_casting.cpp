/*
 * Rebuilds the predicted path on every frame in which the ball asks for it to be shown, and draws
 * it as a scrolling textured line. on_start reserves the buffers and creates the line object
 * around the shared point list; on_update then has TracePath refill that list in place, copies the
 * casts into debug rays and redraws. When aiming ends only the drawing stops: the points stay for
 * the flight.
 */
#include "game/path_ray_casting.h"

#include <algorithm>
#include <string>

#include "game/ball_movement.h"
#include "game/corvaro_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/scene/world.h"
#include "profile/game_settings.h"

namespace {

constexpr float kLineWidthOfScreen = 0.025f;
constexpr int kMaxReserved = 1024;
constexpr engine::Color kDebugRayColor{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

engine::Color PathRayCasting::lineColor() const {
  const int ball = GameSettings::CurrentBallIndex();
  if (ball >= 0 && ball < static_cast<int>(lineColors.size())) return lineColors[ball];
  engine::Log::error("PathRayCasting: no path colour for ball " + std::to_string(ball) +
                     "; the path is drawn white");
  return {};
}

void PathRayCasting::on_start() {
  ballMov = game_object().get_component<BallMovement>();
  linePositions->clear();
  // Reserved once so that rebuilding the path every frame never reallocates (within reason:
  // an absurd authored maxPoints must not take the memory with it).
  const size_t capacity = static_cast<size_t>(std::clamp(maxPoints, 0, kMaxReserved));
  linePositions->reserve(capacity);
  // A trace makes one first cast and at most one more per point, hence the extra place: 20 points
  // mean up to 21 casts.
  casts_.reserve(capacity + 1);
  debugRays_.reserve(capacity + 1);
  if (transform().child_count() == 0)
    engine::Log::error(
        "PathRayCasting: the ball has no first child to cast the path from; "
        "casting from the ball itself");

  // Top level, so that the ball's first child stays the ray origin.
  engine::GameObject& path = world().create_object("Path");
  const float width = static_cast<float>(world().screen().width) * kLineWidthOfScreen;
  auto& screenLine = path.add_component<engine::ScreenLine>(linePositions, lineTex, width,
                                                            engine::ScreenLine::Type::Continuous);
  // The colour is chosen once, here; a ball skin changed later does not recolour this line.
  screenLine.set_color(engine::to_color32(lineColor()));
  screenLine.set_texture_scale(1);
  pathLine = screenLine;
}

void PathRayCasting::on_update() {
  BallMovement* ball = ballMov.get();
  engine::ScreenLine* drawn = pathLine.get();
  if (ball && ball->ShowPath()) {
    if (line) line->set_enabled(true);
    const engine::Vec3 origin =
        transform().child_count() > 0 ? transform().child(0).position() : transform().position();
    // TracePath empties the point list itself but only appends to the casts, so they must be
    // cleared first or they would pile up frame after frame.
    casts_.clear();
    lastData = TracePath(world().physics(), Rules(), origin, transform().forward(), *linePositions,
                         &casts_);
    debugRays_.clear();
    KeepDebugRays();

    if (drawn) {
      drawn->set_active(true);
      drawn->draw();
      if (const CorvaroSettings* tuning = CorvaroSettings::corvaroSettings())
        drawn->set_texture_offset(drawn->texture_offset() +
                                  tuning->LineOffsetSpeed() * world().time().delta_time());
    }
  } else if (drawn) {
    drawn->set_active(false);
  }

  // Development aid: freeze the game to inspect the path.
  if (world().input().key_down(engine::Key::P)) world().pause();
}

std::optional<outPoints> PathRayCasting::DrawPath(const engine::Vec3& first,
                                                  const engine::Vec3& End) {
  // Only the casts are cleared. The path points and the debug rays keep growing over successive
  // calls, until the next shown frame of on_update starts them afresh.
  casts_.clear();
  std::optional<outPoints> result =
      CastPath(world().physics(), Rules(), first, End, *linePositions, &casts_);
  KeepDebugRays();
  return result;
}

void PathRayCasting::KeepDebugRays() {
  for (const PathCast& cast : casts_)
    debugRays_.push_back({cast.origin, cast.direction, kDebugRayColor});
}
