#pragma once

#include <vector>

#include "platform/core/routine.h"

namespace engine {

class Component;

// Resumes routines when their waits are over.
class RoutineRunner {
 public:
  ~RoutineRunner();
  void start(Component& owner, Routine routine, double now, long frame);
  void stop_all(const Component& owner);
  void resume_due(double now, long frame);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Component* owner;
    Routine::Handle handle;
    double wake_time;
    long wake_frame;
    bool stopped;
  };
  // Resumes one routine and works out when it wants to run next; false when it has finished.
  bool resume(Entry& entry, double now, long frame);
  void collect_finished();

  std::vector<Entry> entries_;
  int running_ = 0;  // >0 while a routine is being resumed: stopped ones are only marked
};

}  // namespace engine
