#pragma once

#include "app/level/footprint.h"

namespace app {

// Shortest distance, seen from above, between the segment a-b and an outline (0 when the
// segment crosses it).
float segment_distance(const Footprint& outline, engine::Vec2 a, engine::Vec2 b);

// An outline made ready for many distance queries: a rectangle's turn is worked out once.
// Gives exactly what segment_distance gives for the same outline.
class OutlineFrame {
 public:
  explicit OutlineFrame(const Footprint& outline);

  float segment_distance(engine::Vec2 a, engine::Vec2 b) const;
  // Exactly segment_distance(p, p), worked out the short way.
  float point_distance(engine::Vec2 p) const;

  // A quick test that passes only points surely further than `distance` from the outline
  // (well beyond rounding), and most such points near it.
  bool surely_beyond(engine::Vec2 p, float distance) const;
  // Whether p is closer than `distance`: exactly !surely_beyond(p, distance) &&
  // point_distance(p) < distance, the rectangle's turn undone once for both.
  bool within(engine::Vec2 p, float distance) const;

  engine::Vec2 center() const { return outline_.center; }
  // A circle about the centre that holds the whole outline.
  float bound() const { return bound_; }

 private:
  // A point in the rectangle's own frame.
  engine::Vec2 local(engine::Vec2 p) const {
    const engine::Vec2 d = p - outline_.center;
    return {glm::dot(d, u_), glm::dot(d, v_)};
  }
  bool local_beyond(engine::Vec2 local, float distance) const;

  Footprint outline_;
  engine::Vec2 u_{1, 0}, v_{0, 1};  // the rectangle's own axes
  float bound_ = 0;
};

}  // namespace app
