#include "app/desktop/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace app {

double FramePacer::period(int target_frame_rate) {
  const int rate = target_frame_rate > 0 ? std::min(target_frame_rate, 1000) : kDefaultRate;
  return 1.0 / rate;
}

float FramePacer::end_frame(int target_frame_rate) {
  const auto frame = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(period(target_frame_rate)));
  deadline_ += frame;
  auto now = Clock::now();
  // After a stall the schedule starts again from now instead of racing to catch up.
  if (deadline_ < now - frame) deadline_ = now;
  if (deadline_ > now) std::this_thread::sleep_until(deadline_);
  now = Clock::now();
  const float elapsed = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  return elapsed;
}

}  // namespace app
