#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace engine {
namespace {

using Hook = void (Component::*)(GameObject&);

// Sends one hook to the live components of `to`. A handler may add, remove or disable
// components, or deactivate either object: each receiver is checked just before its call.
void send(const Ref<GameObject>& to, const Ref<GameObject>& other, Hook hook) {
  GameObject* target = to.get();
  if (!target) return;
  std::vector<Ref<Component>> receivers;
  receivers.reserve(target->components().size());
  for (const auto& c : target->components()) receivers.emplace_back(c.get());
  for (const Ref<Component>& receiver : receivers) {
    Component* c = receiver.get();
    GameObject* o = other.get();
    if (!o || !to || o->removal_pending() || target->removal_pending()) return;
    if (c && c->is_active_and_enabled()) (c->*hook)(*o);
  }
}

}  // namespace

void ContactTracker::update(const std::vector<TouchingPair>& touching) {
  std::vector<Event> events;
  std::map<Key, Contact> now;
  for (const TouchingPair& pair : touching) {
    Key key{pair.first_id, pair.second_id};
    if (key.first > key.second) std::swap(key.first, key.second);
    auto previous = contacts_.find(key);
    if (previous != contacts_.end()) {
      now.emplace(key, previous->second);
      contacts_.erase(previous);
      events.push_back({Kind::Stay, key, now.at(key)});
    } else {
      Collider* a = pair.first_id < pair.second_id ? pair.first : pair.second;
      Collider* b = a == pair.first ? pair.second : pair.first;
      Contact contact{a, b, &a->game_object(), &b->game_object()};
      now.emplace(key, contact);
      events.push_back({Kind::Begin, key, contact});
    }
  }
  for (const auto& [key, contact] : contacts_) events.push_back({Kind::End, key, contact});
  contacts_ = std::move(now);

  // Ends first, then begins, then stays; each in the order of the colliders' ids.
  auto rank = [](Kind kind) { return kind == Kind::End ? 0 : kind == Kind::Begin ? 1 : 2; };
  std::stable_sort(events.begin(), events.end(), [&](const Event& a, const Event& b) {
    return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.key < b.key;
  });
  for (const Event& event : events) {
    if (deliverable(event)) {
      deliver(event);
    } else if (event.kind == Kind::Begin) {
      contacts_.erase(event.key);  // never begun, so it will not end either
    }
  }
}

bool ContactTracker::deliverable(const Event& event) const {
  const GameObject* a = event.contact.first_object.get();
  const GameObject* b = event.contact.second_object.get();
  if (!a || !b || a->removal_pending() || b->removal_pending()) return false;
  if (event.kind == Kind::End) return true;
  // A collider that left the world during this step's handlers is out of its begin and stay.
  const Collider* first = event.contact.first.get();
  const Collider* second = event.contact.second.get();
  return first && second && first->world_id_ == event.key.first &&
         second->world_id_ == event.key.second;
}

void ContactTracker::deliver(const Event& event) {
  const Hook hook = event.kind == Kind::Begin  ? &Component::on_contact_begin
                    : event.kind == Kind::Stay ? &Component::on_contact_stay
                                               : &Component::on_contact_end;
  send(event.contact.first_object, event.contact.second_object, hook);
  send(event.contact.second_object, event.contact.first_object, hook);
}

}  // namespace engine
