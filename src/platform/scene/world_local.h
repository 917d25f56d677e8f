#pragma once

#include <cstddef>
#include <utility>

#include "platform/core/multicast_event.h"
#include "platform/core/object.h"
#include "platform/scene/world.h"

namespace engine {

// A class-level value that belongs to a world: every World has its own, made when first asked
// for and gone with the world, and a caller reaches the one of the world that is running it
// (World::current()). With no world at all, the value is this object's own.
template <class T>
class WorldLocal {
 public:
  T& value() const {
    World* world = World::current();
    return world ? world->class_value<T>(this) : outside_;
  }
  operator T&() const { return value(); }
  template <class U>
  WorldLocal& operator=(U&& other) {
    value() = std::forward<U>(other);
    return *this;
  }

 private:
  mutable T outside_{};
};

// The published single instance of a component class (`UIPanels.instance`), one per world,
// with the face of the handle it holds.
template <class T>
class WorldInstance {
 public:
  T* get() const { return ref_.value().get(); }
  T* operator->() const { return ref_.value().operator->(); }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }
  operator Ref<T>() const { return ref_.value(); }
  WorldInstance& operator=(Ref<T> ref) {
    ref_.value() = std::move(ref);
    return *this;
  }
  WorldInstance& operator=(T* object) { return *this = Ref<T>(object); }
  WorldInstance& operator=(std::nullptr_t) { return *this = Ref<T>(); }
  void reset() { ref_.value().reset(); }

 private:
  WorldLocal<Ref<T>> ref_;
};

// A class-wide event (`AdsManager.RewardGiven`) whose subscribers are those of one world.
template <class... Args>
class WorldEvent {
 public:
  using Event = MulticastEvent<Args...>;
  using Callback = typename Event::Callback;
  using Token = typename Event::Token;

  Token subscribe(Callback callback) { return event().subscribe(std::move(callback)); }
  void unsubscribe(Token token) { event().unsubscribe(token); }
  bool has_subscribers() const { return event().has_subscribers(); }
  void raise(Args... args) const { event().raise(args...); }

 private:
  Event& event() const { return event_.value(); }
  WorldLocal<Event> event_;
};

}  // namespace engine
