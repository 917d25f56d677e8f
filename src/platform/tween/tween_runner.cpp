/*
 * Runs tweens from a shared clock: start stamps an entry with the current time, and update derives
 * its position from that stamp instead of summing frame lengths. advance turns elapsed time into a
 * leg number and a normalised time, sample turns those into a value, and emit hands it to the
 * target and then on_update. Callbacks may cancel or start tweens mid-pass, so cancelling only
 * sets a flag and new entries wait in pending_, keeping references into active_ valid.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace engine {
namespace {

// Frame times are floats summed on a double clock: a cycle end that is missed by less than
// this counts as reached, as routine waits do.
constexpr double kTolerance = 1e-5;

bool alive(const auto& entry) {
  return !entry.over && !entry.lifetime.expired();
}

// Value of leg `leg` (one cycle, or one half of a ping-pong round trip) at normalised time t.
template <class Entry>
float sample(const Entry& e, long long leg, float t) {
  // Odd ping-pong legs run time backwards: t = 0.25 on leg 1 samples the ease at 0.75.
  const bool outward = e.mode == LoopMode::Restart || leg % 2 == 0;
  const float u = outward ? t : 1 - t;
  const float p = e.curve ? e.curve->evaluate(u) : evaluate_ease(e.ease, u);
  return std::lerp(e.from, e.to, p);
}

}  // namespace

Tween TweenRunner::start(const Object& owner, const GameObject& owner_object, const Time& time,
                         float from, float to, float duration, Target target) {
  // Every entry is timed on the clock given last, so all owners must share one clock.
  time_ = &time;
  Entry entry;
  entry.id = next_id_++;
  entry.owner = &owner;
  entry.object = &owner_object;
  entry.lifetime = owner.lifetime();
  entry.start = time.precise_time();
  entry.from = from;
  entry.to = to;
  entry.duration = duration;
  entry.target = std::move(target);
  if (updating_) {
    pending_.push_back(std::move(entry));
  } else {
    // Joining the waiting ones first keeps the tweens in the order they were started.
    for (Entry& e : pending_) active_.push_back(std::move(e));
    pending_.clear();
    active_.push_back(std::move(entry));
  }
  return Tween(this, next_id_ - 1);
}

void TweenRunner::update(float /*delta_time*/) {
  if (updating_) {
    Log::error("tweens: a tween callback asked for another tween pass; ignored");
    return;
  }
  if (!time_) return;
  const double now = time_->precise_time();
  for (Entry& e : pending_) active_.push_back(std::move(e));
  pending_.clear();

  // Callbacks may start tweens (they wait in pending_) but never move the entries of this pass.
  updating_ = true;
  for (Entry& entry : active_) advance(entry, now);
  updating_ = false;
  std::erase_if(active_, [](const Entry& e) { return e.over; });
}

void TweenRunner::advance(Entry& e, double now) {
  if (e.over) return;
  if (e.lifetime.expired()) {
    e.over = true;
    return;
  }
  const double run = now - e.start - e.delay;
  if (run < -kTolerance) return;
  if (!e.begun) {
    e.begun = true;
    if (e.duration <= 0 && e.loops == kForever) {
      Log::error("tweens: an endless tween of zero duration plays once");
      e.loops = 1;
    }
    if (e.target.begin) e.target.begin();
  }

  const bool endless = e.loops == kForever;
  const long long legs_per_loop = e.mode == LoopMode::PingPong ? 2 : 1;
  const long long total_legs = endless ? 0 : e.loops * legs_per_loop;
  // A zero duration keeps this value and so goes straight to completion below.
  long long leg = total_legs;
  float t = 0;
  if (e.duration > 0) {
    const double elapsed = std::max(run, 0.0);
    // With a duration of 0.5 and 1.2 seconds elapsed, leg is 2 and t becomes 0.4.
    leg = static_cast<long long>(std::floor(elapsed / e.duration));
    double into_leg = elapsed - static_cast<double>(leg) * e.duration;
    // For durations under 0.01 s the relative bound is the smaller one, so a very short leg isn't
    // rounded up early.
    if (e.duration - into_leg < std::min(kTolerance, e.duration * 1e-3)) {
      ++leg;
      into_leg = 0;
    }
    t = static_cast<float>(std::clamp(into_leg / e.duration, 0.0, 1.0));
  }

  if (!endless && leg >= total_legs) {
    // A ping-pong's last leg is odd, so passing 1 here samples the ease at 0, its starting point.
    if (!emit(e, sample(e, total_legs - 1, 1))) return;
    // Set before the callback, so on_complete already sees the tween as no longer running.
    e.over = true;
    if (auto done = e.on_complete) (*done)();
    return;
  }
  // A frame that jumps from leg 0 to leg 3 reports only the end of leg 2, then the position in leg
  // 3.
  if (leg > e.last_leg && !emit(e, sample(e, leg - 1, 1))) return;
  e.last_leg = leg;
  emit(e, sample(e, leg, t));
}

// Checks again before each call, because apply can cancel the tween or remove its owner.
bool TweenRunner::emit(Entry& e, float value) {
  if (e.target.apply) {
    if (!alive(e)) return false;
    e.target.apply(value);
  }
  if (auto update = e.on_update) {
    if (!alive(e)) return false;
    (*update)(value);
  }
  return alive(e);
}

TweenRunner::Entry* TweenRunner::find(TweenId id) {
  return const_cast<Entry*>(std::as_const(*this).find(id));
}

const TweenRunner::Entry* TweenRunner::find(TweenId id) const {
  for (const auto* list : {&active_, &pending_})
    for (const Entry& e : *list)
      if (e.id == id) return &e;
  return nullptr;
}

void TweenRunner::cancel(TweenId id) {
  if (Entry* e = find(id)) e->over = true;
}

// Matches live entries only, so an expired owner's entry can't be taken for a new object at the
// same address, and cancelling twice counts a tween once.
template <class Match>
int TweenRunner::cancel_where(Match match) {
  int cancelled = 0;
  for (auto* list : {&active_, &pending_})
    for (Entry& e : *list)
      if (alive(e) && match(e)) {
        e.over = true;
        ++cancelled;
      }
  return cancelled;
}

int TweenRunner::cancel_owned_by(const Component& owner) {
  const Object* key = &owner;
  return cancel_where([key](const Entry& e) { return e.owner == key; });
}

int TweenRunner::cancel_owned_by(const GameObject& object) {
  return cancel_where([&object](const Entry& e) { return e.object == &object; });
}

bool TweenRunner::running(TweenId id) const {
  const Entry* e = find(id);
  return e && alive(*e);
}

std::size_t TweenRunner::size() const {
  std::size_t count = 0;
  for (const auto* list : {&active_, &pending_})
    count += std::count_if(list->begin(), list->end(), [](const Entry& e) { return alive(e); });
  return count;
}

}  // namespace engine
