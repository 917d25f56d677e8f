#include "platform/core/scheduler.h"

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace engine {

namespace {
// Game time is a sum of frame times; a call due "2 s later" must not slip a frame on rounding.
constexpr double kDueTolerance = 1e-5;
}  // namespace

void Scheduler::schedule(Component& owner, std::string_view name, const MethodTable::Call& call,
                         double due, float interval) {
  entries_.push_back({&owner, std::string(name), &call, due, interval, next_id_++});
}

void Scheduler::cancel(const Component& owner, std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) {
    return e.owner == &owner && (name.empty() || e.name == name);
  });
}

bool Scheduler::pending(const Component& owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.owner == &owner && (name.empty() || e.name == name);
  });
}

void Scheduler::run_due(double now) {
  due_.clear();
  for (const Entry& e : entries_)
    if (e.due <= now + kDueTolerance) due_.push_back(e);
  std::sort(due_.begin(), due_.end(), [](const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due < b.due : a.id < b.id;
  });
  for (const Entry& call : due_) {
    // A call cancelled (or its owner removed) by an earlier call of this pass is gone.
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.id == call.id; });
    if (it == entries_.end()) continue;
    Component* owner = it->owner;
    if (it->interval >= 0) {
      it->due += std::max(it->interval, 1e-4f);
    } else {
      entries_.erase(it);
    }
    if (!owner->removed() && owner->game_object().active_in_hierarchy()) (*call.call)(*owner);
  }
}

}  // namespace engine
