/*
 * Dresses a floor decal once at the start and then fades it a little each frame. Both stages work
 * on the sprite renderer found in on_start; when there is none, the decal logs an error and the
 * updates do nothing.
 */
#include "game/spill_effect.h"

#include "game/ball_movement.h"
#include "game/scene_tags.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/world.h"

void SpillEffect::on_start() {
  sprRen = game_object().get_component<engine::SpriteRenderer>();
  if (!sprRen) {
    engine::Log::error("SpillEffect: " + game_object().name() + " has no sprite renderer");
    return;
  }

  // A random picture; empty slots are passed over so the decal always shows one if any exists.
  int pictures = 0;
  for (const auto& sprite : SpliteSprites) pictures += sprite ? 1 : 0;
  int pick = world().random().range(0, pictures);
  // The count in pick goes down only at filled slots: with A, empty, B and pick 1, A lowers it to
  // 0 and B matches. Afterwards it is negative, so no later slot matches.
  for (const auto& sprite : SpliteSprites)
    if (sprite && pick-- == 0) sprRen->sprite = sprite;

  transform().set_euler_angles({90, 0, 0});
  transform().set_local_scale({0.15f, 0.15f, 0.15f});

  // The ball's paint, alpha included.
  if (engine::GameObject* ball = world().find_with_tag(scene_tags::Ball))
    if (auto* mesh = ball->get_component<engine::MeshRenderer>(); mesh && mesh->material())
      sprRen->color = mesh->material()->color;
}

void SpillEffect::on_update() {
  AplhaOverLifeTime();
}

void SpillEffect::AplhaOverLifeTime() {
  if (!sprRen) return;
  float alpha = sprRen->color.a;
  // The last step may end just under FloorAlpha; the next frame sets it back exactly.
  alpha = alpha > FloorAlpha ? alpha - speed * world().time().delta_time() : FloorAlpha;
  tempAlpha = alpha;
  sprRen->color.a = alpha;
}
