#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace engine {

class Collider;
class Component;
class GameObject;

// Two colliders touching in this step, named by their ids in the collision world.
struct TouchingPair {
  Collider* first;
  Collider* second;
  uint64_t first_id;
  uint64_t second_id;
};

// Turns the touching pairs of successive fixed steps into contact begin, stay and end events.
class ContactTracker {
 public:
  void update(const std::vector<TouchingPair>& touching);

 private:
  struct Contact {
    Ref<Collider> first, second;
    Ref<GameObject> first_object, second_object;
  };
  using Key = std::pair<uint64_t, uint64_t>;
  enum class Kind { Begin, Stay, End };
  struct Event {
    Kind kind;
    Key key;
    Contact contact;
  };

  struct Entry {
    Key key;
    Contact contact;
    bool matched;
  };

  bool deliverable(const Event& event) const;
  void deliver(const Event& event);
  void send(const Ref<GameObject>& to, const Ref<GameObject>& other,
            void (Component::*hook)(GameObject&));

  // Sorted by key. The buffers are kept between steps so a step allocates nothing once warm.
  std::vector<Entry> contacts_;
  std::vector<Entry> next_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;
};

}  // namespace engine
