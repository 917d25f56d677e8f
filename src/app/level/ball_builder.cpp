/*
 * Assembles the player's ball and the camera that watches it. The ball's own mesh carries the
 * level's paint, while a container below it holds one picture-covered sphere for each skin. The
 * skin table is walked twice, once for those children and once for the path's line colours, so the
 * same index picks a skin and its colour. The aim guide must exist before the ball, since the path
 * component is given it here.
 */
#include "app/level/ball_builder.h"

#include "app/level/ball_skins.h"
#include "app/level/banner_lift.h"
#include "app/level/level_geometry.h"
#include "app/level/level_layers.h"
#include "app/level/shipped_pictures.h"
#include "game/ball_movement.h"
#include "game/path_debug_rays.h"
#include "game/path_ray_casting.h"
#include "game/scene_tags.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace app {
namespace {

// Enough for a long rally of bounces; the path stops here however it goes on.
constexpr int kMaxPathPoints = 8;

engine::GameObject& build_skins(engine::World& world, engine::Transform& ball) {
  auto& container = world.create_object("Balls", &ball);
  for (const BallSkin& skin : ball_skins()) {
    auto& body = world.create_object(std::string(skin.name), &container.transform());
    // White, so the picture shows in its own colours.
    body.add_component<engine::MeshRenderer>(
        engine::MeshShape::Sphere,
        engine::make_material(std::string(skin.name), {1, 1, 1, 1}, picture(ball_skin_file(skin))));
    body.set_active(false);  // BallMovement shows the chosen one
  }
  return container;
}

}  // namespace

engine::GameObject& build_ball(engine::World& world, const LevelData& level,
                               engine::LineRenderer& aim_guide) {
  auto& ball = world.create_object(scene_tags::Ball);
  ball.set_tag(scene_tags::Ball);
  ball.set_layer(layers::ball());
  ball.transform().set_position(geometry::kBallHome);
  ball.transform().set_local_scale(engine::Vec3{geometry::kBallRadius * 2});

  // Creation order matters: this object has to be child 0, and the skins container, made next,
  // child 1.
  world.create_object("Ray Origin", &ball.transform());
  auto& skins = build_skins(world, ball.transform());

  auto& plain = ball.add_component<engine::MeshRenderer>(
      engine::MeshShape::Sphere, engine::make_material("Paint", level.paint));
  ball.add_component<engine::SphereCollider>().set_radius(0.5f);
  ball.add_component<engine::RigidBody>();

  auto& movement = ball.add_component<BallMovement>();
  // BallMovement is handed the painted mesh and the skins container, so both must be built before
  // it.
  movement.thisMeshRenderer = plain;
  movement.ballsContainer = skins;
  movement.BallInAlevel = level.shots;
  movement.rotationSpeed = level.rotation_speed;

  auto& path = ball.add_component<PathRayCasting>();
  path.line = aim_guide;
  path.layerMask = layers::path_mask();
  // Dashes rather than arrows: bold enough at the line's width to read on every floor.
  path.lineTex = picture(pictures::kPathDashes);
  path.maxPoints = kMaxPathPoints;
  // Walks the same table in the same order as build_skins; sorting or skipping in one loop alone
  // would give a skin another's colour.
  for (const BallSkin& skin : ball_skins()) path.lineColors.push_back(skin.path);
  ball.add_component<PathDebugRays>();
  return ball;
}

engine::GameObject& build_main_camera(engine::World& world) {
  auto& object = world.create_object("Main Camera");
  object.set_tag("MainCamera");
  // From here to the target the view drops 2.05 over a run of 1.67 (from -1.45 to 0.22), which
  // tilts it about 51 degrees down.
  object.transform().set_position({0, 2.05f, -1.45f});
  object.transform().look_at({0, 0, 0.22f});
  auto& camera = object.add_component<engine::Camera>();
  camera.field_of_view = 50;
  camera.background = {0.1f, 0.11f, 0.16f, 1};
  // Clears one bit and leaves the others, so this camera skips objects on the ball preview layer.
  camera.culling_mask &= ~engine::Layers::bit(layers::ball_preview());
  // Sits beside the Camera because BannerLift looks for one on its own object.
  object.add_component<BannerLift>();
  return object;
}

}  // namespace app
