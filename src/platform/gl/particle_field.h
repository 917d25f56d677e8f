#pragma once

#include <random>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/particle_system.h"

namespace engine {
class World;
}

namespace engine::gl {

// Simulates the particles of every ParticleSystem: each play() of a system throws its burst
// of droplets out of its forward direction; they fall, settle on the floor, shrink and fade.
// They take the colour of the system's renderer material (the paint of the ball that burst
// the target), or its start colour when it has no material. The component only says what to
// throw; this is where the droplets live.
class ParticleField {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float size = 0;
    float age = 0;
    float life = 1;
    Color color;
  };

  // Advances by the world's frame time once per world frame (a paused world stands still).
  void update(World& world, float floor_height);
  // Every live particle, with the size and colour it should be drawn at now.
  struct Drawn {
    Vec3 position;
    float size;
    Color color;
  };
  // The droplets of the systems on the mask's layers.
  std::vector<Drawn> drawn(LayerMask mask = kAllLayers) const;
  size_t count() const;

 private:
  struct Emitter {
    Ref<ParticleSystem> system;
    int plays = 0;
    std::vector<Particle> particles;
  };
  void spawn(Emitter& emitter, ParticleSystem& system);

  std::vector<Emitter> emitters_;
  std::minstd_rand random_{12345};
  long last_frame_ = -1;
};

}  // namespace engine::gl
