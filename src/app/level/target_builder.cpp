/*
 * Turns the level's target descriptions into scene objects under one container. Each target gets
 * its tag, layer, placement, mesh, collider, body and paint component in a single pass. The splash
 * and spill templates are made once per call and handed to every target's ColorObject.
 */
#include "app/level/target_builder.h"

#include "app/level/effect_templates.h"
#include "app/level/level_layers.h"
#include "game/color_object.h"
#include "game/color_object_parent.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/cylinder_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

namespace app {

engine::GameObject& build_targets(engine::World& world, const LevelData& level) {
  auto& container = world.create_object("Targets");
  container.add_component<ColorObjectParent>();

  const engine::ObjectTemplate splash = splash_template();
  const engine::ObjectTemplate spill = spill_template();
  int number = 0;
  for (const TargetDesc& desc : level.targets) {
    auto& target =
        world.create_object("Target " + std::to_string(++number), &container.transform());
    target.set_tag("Target");
    target.set_layer(layers::targets());
    target.transform().set_local_position(desc.position);
    target.transform().set_local_euler_angles({0, desc.rotation_y, 0});
    // Unit meshes and colliders scaled to the target's size.
    target.transform().set_local_scale(desc.size);
    // Every shape other than Cylinder becomes a rounded box with a box collider.
    bool cylinder = desc.shape == TargetShape::Cylinder;
    target.add_component<engine::MeshRenderer>(
        cylinder ? engine::MeshShape::Cylinder : engine::MeshShape::RoundedBox,
        engine::make_material("Target", desc.color));
    if (cylinder) {
      auto& collider = target.add_component<engine::CylinderCollider>();
      // Measured before the scale: a target of size {2, 3, 2} ends up 2 wide and 3 high, like its
      // mesh.
      collider.set_radius(0.5f);
      collider.set_height(1);
    } else {
      target.add_component<engine::BoxCollider>();
    }
    target.add_component<engine::RigidBody>();
    auto& paint = target.add_component<ColorObject>();
    paint.splashEffectTemplate = splash;
    paint.spillEffectTemplate = spill;
  }
  return container;
}

}  // namespace app
