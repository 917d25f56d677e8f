/*
 * Gives a component access to its owner's transform and world, and passes named calls and routines
 * to the world's scheduler and routine runner. Enabling or disabling sets a flag and lets the
 * owner's refresh_activation run the hooks. The owner is null until GameObject::attach sets it, so
 * a component's constructor must not use transform(), world() or anything built on them.
 */
#include "platform/core/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/routine_runner.h"
#include "platform/core/scheduler.h"
#include "platform/scene/world.h"

namespace engine {

Transform& Component::transform() const {
  return owner_->transform();
}
World& Component::world() const {
  return owner_->world();
}

std::string Component::class_name() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle allocates with malloc, hence free; if it fails, the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : mangled;
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !removed_ && owner_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  owner_->refresh_activation();
}

void Component::invoke(std::string_view method, float delay) {
  invoke_repeating(method, delay, -1.0f);
}

// The method is looked up before removed_ is tested, so a wrong name is logged even on a removed
// component. The due time is absolute: the current precise time plus the delay.
void Component::invoke_repeating(std::string_view method, float delay, float interval) {
  const MethodTable* table = schedulable_methods();
  const MethodTable::Call* call = table ? table->find(method) : nullptr;
  if (!call) {
    Log::error(class_name() + ": no method named \"" + std::string(method) + "\" to schedule");
    return;
  }
  if (removed_) return;
  World& w = world();
  w.scheduler().schedule(*this, method, *call, w.time().precise_time() + delay, interval);
}

void Component::cancel_invoke(std::string_view method) {
  // An empty name is dropped because cancel_invoke() without arguments passes exactly that to the
  // scheduler.
  if (!method.empty()) world().scheduler().cancel(*this, method);
}

void Component::cancel_invoke() {
  world().scheduler().cancel(*this, {});
}

bool Component::is_invoking(std::string_view method) const {
  return world().scheduler().pending(*this, method);
}

void Component::start_routine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object can still start a routine, in
  // step with refresh_activation, which stops routines only when the object is inactive.
  if (!owner_->active_in_hierarchy() || removed_) return;  // as a player would expect: nothing runs
  World& w = world();
  w.routines().start(*this, std::move(routine), w.time().precise_time(), w.time().frame_count());
}

}  // namespace engine
