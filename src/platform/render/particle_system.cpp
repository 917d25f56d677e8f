/*
 * Ages a playing burst by frame time and ends it at its duration.
 */
#include "platform/render/particle_system.h"

#include "platform/scene/world.h"

namespace engine {

void ParticleSystem::on_update() {
  if (!playing_) return;
  elapsed_ += world().time().delta_time();
  if (elapsed_ >= duration) playing_ = false;
}

}  // namespace engine
