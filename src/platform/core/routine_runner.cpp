/*
 * Owns the coroutine handles of waiting routines and destroys each once it finishes or is stopped.
 * A routine runs to its first wait in start and is stored only if it is still unfinished;
 * resume_due then continues it when both its wake time and wake frame are reached.
 */
#include "platform/core/routine_runner.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kWakeTolerance = 1e-5;
}

RoutineRunner::~RoutineRunner() {
  for (Entry& e : entries_) e.handle.destroy();
}

bool RoutineRunner::resume(Entry& entry, double now, long frame) {
  Routine::Handle h = entry.handle;
  ++running_;
  h.resume();
  --running_;
  if (h.done()) return false;
  const auto& promise = h.promise();
  // At time 10, a 2 second wait gives wake time 12 and wake frame 0, so only the time holds it
  // back.
  entry.wake_frame = promise.wait_frame ? frame + 1 : 0;
  entry.wake_time = promise.wait_frame ? now : now + promise.wait_seconds;
  // A zero wait still yields to the next frame.
  if (!promise.wait_frame && promise.wait_seconds <= 0) entry.wake_frame = frame + 1;
  return true;
}

void RoutineRunner::start(Component& owner, Routine routine, double now, long frame) {
  Routine::Handle h = routine.release();
  if (!h) return;
  Entry entry{&owner, h, now, frame, false};
  if (!resume(entry, now, frame)) {
    h.destroy();
    return;
  }
  entries_.push_back(entry);
}

void RoutineRunner::stop_all(const Component& owner) {
  for (Entry& e : entries_)
    if (e.owner == &owner) e.stopped = true;
  // Destroying a coroutine that is still executing is undefined, so removal waits until none runs.
  if (running_ == 0) collect_finished();
}

void RoutineRunner::resume_due(double now, long frame) {
  // Routines started while this pass runs are appended; they wait for a later frame.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].stopped) continue;
    if (frame < entries_[i].wake_frame || now + kWakeTolerance < entries_[i].wake_time) continue;
    Entry entry = entries_[i];  // the vector may grow while it runs
    bool alive = resume(entry, now, frame);
    // The stop mark is read again from the vector, since the routine may have stopped its own
    // owner while the copy was in use.
    entry.stopped = entries_[i].stopped || !alive;
    entries_[i] = entry;
  }
  collect_finished();
}

void RoutineRunner::collect_finished() {
  std::erase_if(entries_, [](Entry& e) {
    if (!e.stopped) return false;
    e.handle.destroy();
    return true;
  });
}

}  // namespace engine
