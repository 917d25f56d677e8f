#pragma once

#include "platform/core/component.h"
#include "platform/render/assets.h"

namespace engine {

// A burst of particles (the paint splash). The backend simulates and draws the particles; the
// component holds what the game sets: start colour, the renderer's material and the burst.
class ParticleSystem : public Component {
 public:
  Color start_color;
  MaterialPtr renderer_material;
  int burst_count = 24;
  float duration = 1.0f;     // seconds the burst lives
  float start_speed = 2.0f;  // units per second
  float start_size = 0.06f;  // units
  float gravity = 4.0f;      // units per second squared
  bool play_on_awake = true;

  void play() {
    playing_ = true;
    elapsed_ = 0;
    ++plays_;
  }
  void stop() { playing_ = false; }
  bool is_playing() const { return playing_; }
  float elapsed() const { return elapsed_; }
  int plays() const { return plays_; }

  void on_start() override {
    if (play_on_awake && plays_ == 0) play();
  }
  void on_update() override;

 private:
  bool playing_ = false;
  float elapsed_ = 0;
  int plays_ = 0;
};

}  // namespace engine
