/*
 * Compares the pairs touching in this step with the contacts kept from the last one and turns the
 * difference into begin, stay and end calls on components. update() builds the complete event list
 * and the new contact list before it calls a handler, so a handler cannot change which events
 * exist, only whether deliverable() still lets them through. Objects and colliders are held as Ref
 * handles and tested for null again before use, since handlers run between one event and the next.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace engine {

// Sends one hook to the live components of `to`. A handler may add, remove or disable
// components, or deactivate either object: each receiver is checked just before its call.
void ContactTracker::send(const Ref<GameObject>& to, const Ref<GameObject>& other,
                          void (Component::*hook)(GameObject&)) {
  GameObject* target = to.get();
  if (!target) return;
  // This buffer is a member, so an update() nested inside a handler would refill it while the loop
  // below walks it; Physics::fixed_step refuses such nested steps.
  receivers_.clear();
  // The list is copied first because a handler that adds or removes a component would change the
  // container being walked. A component added meanwhile gets no call for this event.
  for (const auto& c : target->components()) receivers_.emplace_back(c.get());
  for (const Ref<Component>& receiver : receivers_) {
    Component* c = receiver.get();
    GameObject* o = other.get();
    // `target` is a raw pointer taken before the handlers ran, so `!to` has to be tested before it
    // is dereferenced.
    if (!o || !to || o->removal_pending() || target->removal_pending()) return;
    if (c && c->is_active_and_enabled()) (c->*hook)(*o);
  }
}

void ContactTracker::update(const std::vector<TouchingPair>& touching) {
  auto by_key = [](const Entry& e, const Key& k) { return e.key < k; };
  events_.clear();
  next_.clear();
  for (Entry& e : contacts_) e.matched = false;
  for (const TouchingPair& pair : touching) {
    Key key{pair.first_id, pair.second_id};
    // Ids 7 and 3 give the key (3, 7), so a pair matches its earlier contact in whichever order it
    // is reported.
    if (key.first > key.second) std::swap(key.first, key.second);
    auto previous = std::lower_bound(contacts_.begin(), contacts_.end(), key, by_key);
    if (previous != contacts_.end() && previous->key == key) {
      previous->matched = true;
      next_.push_back({key, previous->contact, false});
      events_.push_back({Kind::Stay, key, previous->contact});
    } else {
      // `a` is the collider with the lower id, so the contact's first and second line up with the
      // key's, which deliverable() relies on. With first_id 7 and second_id 3, `a` is pair.second.
      Collider* a = pair.first_id < pair.second_id ? pair.first : pair.second;
      Collider* b = a == pair.first ? pair.second : pair.first;
      Contact contact{a, b, &a->game_object(), &b->game_object()};
      next_.push_back({key, contact, false});
      events_.push_back({Kind::Begin, key, contact});
    }
  }
  for (const Entry& e : contacts_)
    if (!e.matched) events_.push_back({Kind::End, e.key, e.contact});
  // The binary searches, here on the next step and below for the erase, need the contacts in key
  // order, while `touching` may come in another.
  std::sort(next_.begin(), next_.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  contacts_.swap(next_);

  // Ends first, then begins, then stays; each in the order of the colliders' ids.
  auto rank = [](Kind kind) { return kind == Kind::End ? 0 : kind == Kind::Begin ? 1 : 2; };
  std::sort(events_.begin(), events_.end(), [&](const Event& a, const Event& b) {
    return rank(a.kind) != rank(b.kind) ? rank(a.kind) < rank(b.kind) : a.key < b.key;
  });
  for (const Event& event : events_) {
    if (deliverable(event)) {
      deliver(event);
    } else if (event.kind == Kind::Begin) {
      // Never begun, so it will not end either.
      auto it = std::lower_bound(contacts_.begin(), contacts_.end(), event.key, by_key);
      // With the entry gone, a pair that still touches in the next step counts as a new begin, not
      // as a stay.
      if (it != contacts_.end() && it->key == event.key) contacts_.erase(it);
    }
  }
}
bool ContactTracker::deliverable(const Event& event) const {
  const GameObject* a = event.contact.first_object.get();
  const GameObject* b = event.contact.second_object.get();
  if (!a || !b || a->removal_pending() || b->removal_pending()) return false;
  // An end needs only the two objects; its colliders may already have left the world.
  if (event.kind == Kind::End) return true;
  // A collider that left the world during this step's handlers is out of its begin and stay.
  const Collider* first = event.contact.first.get();
  const Collider* second = event.contact.second.get();
  return first && second && first->world_id_ == event.key.first &&
         second->world_id_ == event.key.second;
}

void ContactTracker::deliver(const Event& event) {
  void (Component::*hook)(GameObject&) = event.kind == Kind::Begin  ? &Component::on_contact_begin
                                         : event.kind == Kind::Stay ? &Component::on_contact_stay
                                                                    : &Component::on_contact_end;
  // If a handler of the first object gets either object removed, the second send stops at its own
  // checks.
  send(event.contact.first_object, event.contact.second_object, hook);
  send(event.contact.second_object, event.contact.first_object, hook);
}

}  // namespace engine
