#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace app {

// A box placed in the arena: a wall, the start zone or the floor. Size is the full extent
// along the box's own axes; the box turns about world Y by rotation_y degrees.
struct ArenaBox {
  std::string name;
  engine::Vec3 center{0, 0, 0};
  engine::Vec3 size{1, 1, 1};
  float rotation_y = 0;
};

enum class TargetShape { Box, Cylinder };

struct TargetDesc {
  engine::Vec3 position{0, 0, 0};  // world position = position within the target container
  TargetShape shape = TargetShape::Box;
  engine::Vec3 size{0.1f, 0.1f, 0.1f};  // cylinder: diameter, height, diameter
  float rotation_y = 0;
  engine::Color color;
};

// Scenery around the arena: drawn, never collided with; may spin about its own axes.
struct DecorationDesc {
  std::string name;
  engine::MeshShape shape = engine::MeshShape::Box;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 size{0.1f, 0.1f, 0.1f};
  float rotation_y = 0;
  engine::Color color;
  engine::Vec3 spin{0, 0, 0};  // degrees per second about the object's own x, y, z
};

// One level as read from assets/levels/NN.json (format: assets/levels/README.md).
struct LevelData {
  std::string file;  // "levels/03.json", for messages
  std::string title;
  int shots = 1;  // BallInAlevel
  int par = 0;    // the fewest shots that clear it, as the level check proved (0: not given)
  // BallMovement.rotationSpeed: heading degrees per viewport width of drag, times a 60th of a
  // second (BallMovement::TurnFrameTime): a drag across the whole screen turns 200 degrees,
  // at any frame rate.
  float rotation_speed = 12000;
  engine::Color wall_color{0.93f, 0.94f, 0.97f, 1};
  engine::Color floor_color{0.33f, 0.36f, 0.46f, 1};
  engine::Color start_color{0.45f, 0.8f, 0.95f, 0.35f};
  // The ball's paint: what the targets it touches turn into, and the colour of the spills.
  engine::Color paint{1.0f, 0.2f, 0.55f, 1};
  std::vector<ArenaBox> walls;
  ArenaBox start;
  ArenaBox floor;
  std::vector<TargetDesc> targets;
  std::vector<DecorationDesc> decorations;
  // The solver's plan kept with the level (one heading a shot), so that a demo need not solve
  // it again; empty when the file has none or its plan does not fit this layout.
  std::vector<float> plan;

  // The wall named "Top" (validated to exist), or nullptr.
  const ArenaBox* top_wall() const;
};

// A short text that changes whenever anything the ball's paths and hits depend on changes (the
// walls, the start zone, the floor, the targets, the shots granted): a kept plan names the
// layout it was solved for.
std::string layout_fingerprint(const LevelData& level);

}  // namespace app
