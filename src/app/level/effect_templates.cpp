/*
 * Makes the recipes for the two effects of a hit target. Each function returns a callable that
 * builds a new object in the world it is given, so one template can serve many hits. Everything it
 * needs is fixed here or captured.
 */
#include "app/level/effect_templates.h"

#include <memory>
#include <vector>

#include "app/level/level_layers.h"
#include "app/level/shipped_pictures.h"
#include "game/spill_effect.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"

namespace app {

engine::ObjectTemplate splash_template() {
  return [](engine::World& world) -> engine::GameObject& {
    auto& splash = world.create_object("Splash");
    splash.set_layer(layers::effects());
    auto& particles = splash.add_component<engine::ParticleSystem>();
    particles.burst_count = 28;
    particles.duration = 0.9f;
    particles.start_speed = 1.6f;
    particles.start_size = 0.028f;
    particles.gravity = 5.0f;
    return splash;
  };
}

engine::ObjectTemplate spill_template() {
  // Gathered once, when the template is made, and not at each spill. The lambda copies the list
  // because it outlives this function.
  std::vector<engine::SpritePtr> sprites;
  // Splat pictures are numbered from 1, so the last number is included.
  for (int n = 1; n <= pictures::kSplats; ++n)
    sprites.push_back(picture_sprite(pictures::splat(n)));
  return [sprites](engine::World& world) -> engine::GameObject& {
    auto& spill = world.create_object("Spill");
    spill.set_layer(layers::effects());
    spill.add_component<engine::SpriteRenderer>();
    spill.add_component<SpillEffect>().SpliteSprites = sprites;
    return spill;
  };
}

}  // namespace app
