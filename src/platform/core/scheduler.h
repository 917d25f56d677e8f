#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/method_table.h"

namespace engine {

class Component;

// Calls scheduled by method name, run by the frame loop when they come due.
class Scheduler {
 public:
  // interval < 0: once.
  void schedule(Component& owner, std::string_view name, const MethodTable::Call& call, double due,
                float interval);
  // An empty name cancels all of the owner's calls.
  void cancel(const Component& owner, std::string_view name);
  bool pending(const Component& owner, std::string_view name) const;
  // Runs, in due order, the calls that were due by now and scheduled before this pass began.
  // Calls of an owner whose object is inactive are skipped (repeating ones stay scheduled).
  void run_due(double now);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Component* owner;
    std::string name;
    const MethodTable::Call* call;
    double due;
    float interval;
    uint64_t id;
  };
  std::vector<Entry> entries_;
  std::vector<Entry> due_;
  uint64_t next_id_ = 1;
};

}  // namespace engine
