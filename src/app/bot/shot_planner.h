#pragma once

#include <vector>

#include "app/bot/contact_sweep.h"
#include "app/bot/path_prediction.h"
#include "app/level/footprint.h"

namespace engine {
class Physics;
}

namespace app {

// A shot tried at `heading` from the query's origin (the query's forward is set to it): its
// route into `route`, and the targets it touches (valid until the sweep's next call).
const std::vector<int>& touched_at(engine::Physics& physics, PathQuery& query, float heading,
                                   ContactSweep& contacts, engine::Vec3 ball_position,
                                   engine::Vec3 home, std::vector<engine::Vec3>& route);

struct PlannedShot {
  float heading = 0;         // degrees, -75..75
  std::vector<int> targets;  // indices into the targets handed to plan(), each once
  std::vector<engine::Vec3> route;
};

// Chooses a shot by sweeping the allowed headings with the game's own path prediction and
// the flight the ball would make along each path, counting the targets the ball's sphere
// would touch. Among the headings that touch the most, it takes the middle of the widest run
// of headings that touch the same ones, so that a small error in aiming changes nothing.
class ShotPlanner {
 public:
  struct Settings {
    float max_heading = 75;
    float step = 0.25f;
    float ball_radius = 0.05f;
    // Counted only when the sphere goes this far into a target: contacts are sampled at the
    // physics steps, so a graze may pass unseen.
    float hit_margin = 0.015f;
    float frame_time = 1.0f / 60.0f;
  };

  ShotPlanner() = default;
  explicit ShotPlanner(Settings settings) : settings_(settings) {}

  // `query.forward` is ignored: every heading is tried from `query.origin`.
  PlannedShot plan(engine::Physics& physics, const PathQuery& query, engine::Vec3 ball_position,
                   engine::Vec3 home, const std::vector<Footprint>& targets) const;

  // The targets a route touches, flown from ball_position and eased home.
  std::vector<int> touched(const std::vector<engine::Vec3>& route, engine::Vec3 ball_position,
                           engine::Vec3 home, const std::vector<Footprint>& targets) const;

  // For many routes at the same targets.
  ContactSweep sweep(const std::vector<Footprint>& targets) const;

  const Settings& settings() const { return settings_; }

 private:
  Settings settings_;
};

}  // namespace app
