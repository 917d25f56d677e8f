#pragma once

namespace engine {

// The frame clock. Game time only moves inside World::step.
class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  // A long frame (a stall, a breakpoint) counts as at most this much game time.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

  float delta_time() const { return delta_time_; }
  // Seconds of game time since the world started.
  float time() const { return static_cast<float>(time_); }
  double precise_time() const { return time_; }
  long frame_count() const { return frame_count_; }

  // Frames per second the frame loop aims for; -1 lets the backend choose.
  int target_frame_rate() const { return target_frame_rate_; }
  void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

 private:
  friend class World;
  float delta_time_ = 0;
  double time_ = 0;
  double fixed_accumulator_ = 0;
  long frame_count_ = 0;
  int target_frame_rate_ = -1;
};

}  // namespace engine
