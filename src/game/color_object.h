#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/scene/world_local.h"

class ColorObjectParent;

// A paint target. The ball's touch paints it and lists it with its container; when the
// container's burst comes due, one target bursts the whole list: splashes, floor spills,
// removal, the burst sound and the points.
class ColorObject : public engine::Component {
 public:
  static constexpr engine::Color SplashColor{1, 0.92156863f, 0.015686275f, 1};
  static constexpr float ClearScoreDelay = 0.5f;

  engine::Ref<engine::RigidBody> rb;
  bool playedSound = false;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  bool startAnimating = false;
  engine::Vec3 endScale{0.25f, 0.15f, 0.25f};
  // The floor decal (SpillEffect) and the particle splash made for each burst target.
  engine::ObjectTemplate spillEffectTemplate;
  engine::ObjectTemplate splashEffectTemplate;
  // Parent of every burst effect of the level, made when first needed.
  static engine::WorldInstance<engine::GameObject> fxParent;

  // Scheduled by the container under this name: the burst runs in the next frame step.
  void StartScalling();
  void ScallingAnimation();
  void SplashEffect();
  void RemoveChilds();
  void ClearAddedScoreText();

  void on_start() override;
  void on_update() override;
  void on_contact_begin(engine::GameObject& other) override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  ColorObjectParent* Container() const;
};
