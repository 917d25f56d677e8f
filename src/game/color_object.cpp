/*
 * Turns a touch by the ball into a delayed burst that scores points. A contact paints the target
 * and adds it to the container's AllChilds, and the first entry of a batch raises the container's
 * StartScalling flag. The container later invokes the StartScalling method here on one target,
 * which raises startAnimating, so that on_update rescales the whole list and runs SplashEffect.
 * That step spawns the effects, removes the targets, adds the points and empties the list, which
 * lets a new batch begin.
 */
#include "game/color_object.h"

#include <string>

#include "flow/ui_panels.h"
#include "game/ball_movement.h"
#include "game/color_object_parent.h"
#include "game/scene_tags.h"
#include "platform/core/transform.h"
#include "platform/render/particle_system.h"
#include "profile/game_settings.h"
#include "profile/sounds_manager.h"

engine::WorldInstance<engine::GameObject> ColorObject::fxParent;

namespace {

SoundsManager* Sounds() {
  GameSettings* settings = GameSettings::gameSettings.get();
  return settings ? settings->soundsManager.get() : nullptr;
}

}  // namespace

// invoke finds methods by these strings, so they must match the names callers pass, such as the
// container's "StartScalling"; the compiler cannot check that.
const engine::MethodTable* ColorObject::schedulable_methods() const {
  static const auto table = engine::MethodTable::of<ColorObject>(
      {{"StartScalling", &ColorObject::StartScalling},
       {"ClearAddedScoreText", &ColorObject::ClearAddedScoreText}});
  return &table;
}

ColorObjectParent* ColorObject::Container() const {
  const engine::Transform* parent = transform().parent();
  return parent ? parent->game_object().get_component<ColorObjectParent>() : nullptr;
}

void ColorObject::on_start() {
  rb = game_object().get_component<engine::RigidBody>();
  endScale = {0.25f, 0.15f, 0.25f};
}

void ColorObject::on_update() {
  if (startAnimating) ScallingAnimation();
}

void ColorObject::on_contact_begin(engine::GameObject& other) {
  if (!meshRenderer) meshRenderer = game_object().get_component<engine::MeshRenderer>();
  if (!other.compare_tag(scene_tags::Ball)) return;

  const BallMovement* ball = BallMovement::instance.get();
  if (meshRenderer && ball && ball->ThisMeshRenderer())
    meshRenderer->set_material(ball->ThisMeshRenderer()->material());
  if (rb) rb->set_mass(0);

  // Listed once per touch; the first hit of a batch arms the burst.
  if (ColorObjectParent* container = Container()) {
    // Emptiness must be read before the append; afterwards the list is never empty and no batch
    // would be armed.
    const bool firstOfBatch = container->AllChilds.empty();
    container->AllChilds.emplace_back(game_object());
    if (firstOfBatch) container->StartScalling = true;
  }

  if (!playedSound) {
    // Nothing here lowers this flag again, so a target asks for its sound on the first touch only.
    playedSound = true;
    if (SoundsManager* sounds = Sounds()) sounds->PlayObstacleSound();
  }
}

void ColorObject::StartScalling() {
  startAnimating = true;
}

void ColorObject::ScallingAnimation() {
  // The scale is set in one step, not eased over frames, and SplashEffect follows in the same
  // call.
  if (ColorObjectParent* container = Container())
    for (const auto& target : container->AllChilds)
      if (target) target->transform().set_local_scale(endScale);
  SplashEffect();
}

void ColorObject::SplashEffect() {
  ColorObjectParent* container = Container();
  // Guard against a second run in the same batch: an emptied list has nothing to burst.
  if (!container || container->AllChilds.empty()) return;

  const BallMovement* ball = BallMovement::instance.get();
  engine::MaterialPtr ballMaterial;
  if (ball) {
    if (auto* own = ball->game_object().get_component<engine::MeshRenderer>())
      ballMaterial = own->material();
    else if (ball->ThisMeshRenderer())
      ballMaterial = ball->ThisMeshRenderer()->material();
  }

  for (const auto& entry : container->AllChilds) {
    engine::GameObject* target = entry.get();
    if (!target) continue;
    if (!fxParent) fxParent = world().create_object("FX Parent");
    const engine::Vec3 local = target->transform().local_position();
    const engine::Vec3 position = target->transform().position();

    if (splashEffectTemplate) {
      engine::GameObject& splash =
          world().instantiate(splashEffectTemplate, local, engine::quat_from_euler({-90, 0, 0}),
                              &fxParent->transform());
      if (auto* particles = splash.get_component_in_children<engine::ParticleSystem>(true)) {
        particles->start_color = SplashColor;
        particles->renderer_material = ballMaterial;
      }
    }
    if (spillEffectTemplate) {
      engine::GameObject& spill = world().instantiate(spillEffectTemplate, &fxParent->transform());
      // Subtracting the local height drops the decal to the container's own level, provided the
      // container is neither scaled nor rotated: world y 0.5 with local y 0.3 gives 0.2.
      spill.transform().set_position({position.x, position.y - local.y, position.z});
    }
    world().remove(*target);
    if (SoundsManager* sounds = Sounds()) sounds->ObstacleBlastSound();
  }

  // Counts list entries, not distinct targets: three entries, one of them a repeat, give "+3" and
  // 3 points. It must be read before RemoveChilds empties the list.
  const int burst = static_cast<int>(container->AllChilds.size());
  if (UIPanels* hud = UIPanels::instance.get()) {
    if (hud->Addedscore) hud->Addedscore->text = "+" + std::to_string(burst);
    hud->score += burst;
    hud->Addscore();
  }
  // Scheduled on the container: this target may be among those removed.
  container->invoke("ClearAddedScoreText", ClearScoreDelay);
  RemoveChilds();
}

void ColorObject::RemoveChilds() {
  if (ColorObjectParent* container = Container()) container->AllChilds.clear();
}

void ColorObject::ClearAddedScoreText() {
  ColorObjectParent::ClearAddedScore();
}
