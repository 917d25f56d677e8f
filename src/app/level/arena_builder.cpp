/*
 * Turns a level's data into scene objects: walls, start zone, floor and scenery under one root,
 * and separately the aim guide. Walls, floor and scenery take their size from the object's scale,
 * while the start zone keeps its own scale and sizes its collider instead, so that its child pad
 * can be measured in plain units. The thin layers on the floor are kept apart by height: the pad's
 * top is at 0.002 and the guide lies at 0.003.
 */
#include "app/level/arena_builder.h"

#include "app/level/level_layers.h"
#include "game/auto_rotate.h"
#include "game/scene_tags.h"
#include "platform/physics/box_collider.h"
#include "platform/render/animator.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace app {
namespace {

engine::Quat turn_y(float degrees) {
  return engine::quat_from_euler({0, degrees, 0});
}

// A wall jolts when the ball strikes it: it thickens for a moment, and the far wall also gives.
engine::Animator& wall_animator(engine::GameObject& wall, const ArenaBox& box) {
  // Both clips go on each wall, whichever side it stands on, so either can be played by its state
  // name. They start and end at zero offset and scale 1, which brings the wall back to rest.
  auto& animator = wall.add_component<engine::Animator>();
  // Thicken across the wall's thin side, in its own axes.
  engine::Vec3 swell =
      box.size.x <= box.size.z ? engine::Vec3{1.6f, 1.15f, 1.0f} : engine::Vec3{1.0f, 1.15f, 1.6f};
  // A wall sized 0.05 in x and 2 in z has x as its thin side and swells to 1.6 there; its length
  // stays at 1.
  engine::AnimationClip side;
  side.keys = {{0, {0, 0, 0}, {1, 1, 1}}, {0.07f, {0, 0, 0}, swell}, {0.25f, {0, 0, 0}, {1, 1, 1}}};
  animator.states["LeftAndRightsidewallAnim"] = side;
  engine::AnimationClip top;
  top.keys = {
      {0, {0, 0, 0}, {1, 1, 1}}, {0.08f, {0, 0, 0.03f}, swell}, {0.3f, {0, 0, 0}, {1, 1, 1}}};
  animator.states["topwallanim"] = top;
  return animator;
}

void add_box(engine::GameObject& object, const ArenaBox& box, const engine::MaterialPtr& material) {
  object.transform().set_local_position(box.center);
  object.transform().set_local_rotation(turn_y(box.rotation_y));
  object.transform().set_local_scale(box.size);
  object.add_component<engine::MeshRenderer>(engine::MeshShape::Box, material);
}

}  // namespace

engine::GameObject& build_arena(engine::World& world, const LevelData& level) {
  auto& arena = world.create_object("Arena");

  // One material serves all the walls of the level, so a change to it would show on each of them.
  auto wall_material = engine::make_material("Wall", level.wall_color);
  for (const ArenaBox& box : level.walls) {
    auto& wall = world.create_object(box.name, &arena.transform());
    wall.set_tag(scene_tags::Blocks);
    wall.set_layer(layers::walls());
    add_box(wall, box, wall_material);
    wall.add_component<engine::BoxCollider>();
    wall_animator(wall, box);
  }

  // The start zone holds the resting ball: the ball's contact with it keeps it shootable, and
  // a returning path ray meets it. Drawn as a thin pad on the floor.
  auto& start = world.create_object(scene_tags::Start, &arena.transform());
  start.set_tag(scene_tags::Start);
  start.set_layer(engine::Layers::kDefault);
  start.transform().set_local_position(level.start.center);
  // The size goes to the collider and not to the transform: a scaled zone would scale the pad
  // below it a second time.
  start.add_component<engine::BoxCollider>().set_size(level.start.size);
  auto& pad = world.create_object("Start Pad", &start.transform());
  // A world position, set once the zone itself is in place. Centred at 0.001 and 0.002 thick, the
  // pad spans heights 0 to 0.002.
  pad.transform().set_position({level.start.center.x, 0.001f, level.start.center.z});
  pad.transform().set_local_scale({level.start.size.x, 0.002f, level.start.size.z});
  auto& pad_mesh = pad.add_component<engine::MeshRenderer>(
      engine::MeshShape::Box, engine::make_material("Start Zone", level.start_color));
  pad_mesh.casts_shadow = false;

  auto& floor = world.create_object(scene_tags::Ground, &arena.transform());
  floor.set_tag(scene_tags::Ground);
  floor.set_layer(layers::ground());
  add_box(floor, level.floor, engine::make_material("Ground", level.floor_color));
  // add_box has just added the renderer, so this lookup must stay after it.
  floor.get_component<engine::MeshRenderer>()->casts_shadow = false;

  auto& scenery = world.create_object("Scenery", &arena.transform());
  for (const DecorationDesc& d : level.decorations) {
    auto& piece = world.create_object(d.name, &scenery.transform());
    piece.transform().set_local_position(d.position);
    piece.transform().set_local_rotation(turn_y(d.rotation_y));
    piece.transform().set_local_scale(d.size);
    piece.add_component<engine::MeshRenderer>(d.shape, engine::make_material(d.name, d.color));
    // Pieces without spin get no AutoRotate at all.
    if (d.spin != engine::Vec3{0, 0, 0}) piece.add_component<AutoRotate>().rotationSpeed = d.spin;
  }
  return arena;
}

engine::LineRenderer& build_aim_guide(engine::World& world, const LevelData& level) {
  auto& guide = world.create_object("Aim Guide");
  auto& line = guide.add_component<engine::LineRenderer>();
  // The far edge is half the depth beyond the centre: a zone centred at z -0.6 and 0.3 deep gives
  // -0.45.
  float z = level.start.center.z + level.start.size.z / 2;
  float half = level.start.size.x / 2;
  line.positions = {{level.start.center.x - half, 0.003f, z},
                    {level.start.center.x + half, 0.003f, z}};
  line.width = 0.008f;
  line.material = engine::make_material("Aim Guide", {1, 1, 1, 0.55f});
  line.set_enabled(false);  // the path prediction switches it on at the first aim
  return line;
}

}  // namespace app
