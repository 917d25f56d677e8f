#pragma once

#include <string>
#include <string_view>

#include "platform/core/method_table.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

// Base of every behaviour and every piece of data attached to a scene object. The frame loop
// calls the hooks in this order (see World::step for the whole frame):
//
//   on_create        when added (or when its object first becomes active)
//   on_enable        whenever it becomes active and enabled
//   on_start         once, at the start of the first frame it is active and enabled in
//   on_contact_*     from the fixed physics steps, before the frame steps
//   on_update        the frame step, once a frame while active and enabled
//   on_disable       whenever it stops being active and enabled (also before removal)
//   on_destroy       when removed, at the end of the frame it was removed in
//   on_debug_gui     development overlay, after the frame (World::debug_gui, debug_lines)
//   on_paused_update instead of all of the above while the world is paused for inspection
//                    (World::pause): the one place a development aid can end the pause
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const;
  World& world() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;
  bool removed() const { return removed_; }

  // Calls scheduled by method name (see MethodTable). An unknown name logs an error line.
  void invoke(std::string_view method, float delay);
  void invoke_repeating(std::string_view method, float delay, float interval);
  void cancel_invoke(std::string_view method);
  void cancel_invoke();
  bool is_invoking(std::string_view method) const;

  // Runs the routine up to its first wait; the frame loop resumes it later.
  void start_routine(Routine routine);

  // The class name, for log lines.
  virtual std::string class_name() const;
  virtual const MethodTable* schedulable_methods() const { return nullptr; }

  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_start() {}
  virtual void on_update() {}
  virtual void on_contact_begin(GameObject& /*other*/) {}
  virtual void on_contact_stay(GameObject& /*other*/) {}
  virtual void on_contact_end(GameObject& /*other*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  virtual void on_debug_gui() {}
  virtual void on_paused_update() {}

 private:
  friend class GameObject;
  friend class World;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;  // on_enable has run and on_disable has not since
  bool removed_ = false;
};

}  // namespace engine
