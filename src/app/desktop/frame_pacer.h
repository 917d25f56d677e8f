#pragma once

#include <chrono>

namespace app {

// Keeps the frame loop at the game's target frame rate by sleeping out the rest of each
// frame: vsync alone cannot be trusted (an offscreen or minimised window never waits).
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames per second used when the game has not set a target (-1 or 0).
  static constexpr int kDefaultRate = 60;

  FramePacer() : last_(Clock::now()), deadline_(last_) {}

  // Sleeps until this frame's time is up, then returns the seconds since the previous call.
  float end_frame(int target_frame_rate);
  // The period of a frame at a target rate, in seconds.
  static double period(int target_frame_rate);

 private:
  Clock::time_point last_;
  Clock::time_point deadline_;
};

}  // namespace app
