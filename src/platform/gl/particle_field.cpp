#include "platform/gl/particle_field.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/world.h"

namespace engine::gl {
namespace {

constexpr float kConeDegrees = 60;  // half angle of the burst around the system's forward

}  // namespace

void ParticleField::spawn(Emitter& emitter, ParticleSystem& system) {
  std::uniform_real_distribution<float> unit(0, 1);
  const Transform& t = system.transform();
  const Vec3 origin = t.position();
  const Vec3 forward = t.forward(), right = t.right(), up = t.up();
  // A renderer material is a lit surface look: it decides the droplets' colour, as a mesh
  // material on a particle renderer does. The start colour serves when there is none.
  const Color tint =
      system.renderer_material ? system.renderer_material->color : system.start_color;
  const float cone = glm::radians(kConeDegrees);
  for (int i = 0; i < system.burst_count; ++i) {
    float around = unit(random_) * 6.2831853f;
    float tilt = std::acos(1 - unit(random_) * (1 - std::cos(cone)));
    Vec3 direction = forward * std::cos(tilt) +
                     (right * std::cos(around) + up * std::sin(around)) * std::sin(tilt);
    Particle p;
    p.position = origin;
    p.velocity = direction * system.start_speed * (0.45f + unit(random_) * 0.75f);
    p.size = system.start_size * (0.6f + unit(random_) * 0.8f);
    p.life = std::max(0.05f, system.duration * (0.6f + unit(random_) * 0.4f));
    // Droplets of one splash differ a little in shade, as real paint does.
    float shade = 0.85f + unit(random_) * 0.3f;
    p.color = {std::min(1.0f, tint.r * shade), std::min(1.0f, tint.g * shade),
               std::min(1.0f, tint.b * shade), tint.a};
    emitter.particles.push_back(p);
  }
}

void ParticleField::update(World& world, float floor_height) {
  const long frame = world.time().frame_count();
  const float dt = frame != last_frame_ ? world.time().delta_time() : 0;
  last_frame_ = frame;

  const std::vector<ParticleSystem*> systems = world.find_components<ParticleSystem>();
  // Droplets go with their system when it is removed or switched off.
  std::erase_if(emitters_, [&](const Emitter& e) {
    return !e.system || std::find(systems.begin(), systems.end(), e.system.get()) == systems.end();
  });
  for (ParticleSystem* system : systems) {
    auto it = std::find_if(emitters_.begin(), emitters_.end(),
                           [system](const Emitter& e) { return e.system == system; });
    if (it == emitters_.end()) {
      emitters_.push_back({system, 0, {}});
      it = emitters_.end() - 1;
    }
    while (it->plays < system->plays()) {
      ++it->plays;
      spawn(*it, *system);
    }
    for (Particle& p : it->particles) {
      p.age += dt;
      if (p.position.y <= floor_height && p.velocity.y <= 0) {
        p.velocity = {0, 0, 0};  // settled on the floor
        p.position.y = floor_height + 0.001f;
        continue;
      }
      p.velocity.y -= system->gravity * dt;
      p.position += p.velocity * dt;
    }
    std::erase_if(it->particles, [](const Particle& p) { return p.age >= p.life; });
  }
}

std::vector<ParticleField::Drawn> ParticleField::drawn(LayerMask mask) const {
  std::vector<Drawn> out;
  for (const Emitter& e : emitters_) {
    if (!e.system || !(mask & Layers::bit(e.system->game_object().layer()))) continue;
    for (const Particle& p : e.particles) {
      float t = p.age / p.life;
      float size = p.size * (t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f * 0.6f);
      Color c = p.color;
      if (t > 0.8f) c.a *= 1.0f - (t - 0.8f) / 0.2f;
      out.push_back({p.position, size, c});
    }
  }
  return out;
}

size_t ParticleField::count() const {
  size_t n = 0;
  for (const Emitter& e : emitters_) n += e.particles.size();
  return n;
}

}  // namespace engine::gl
