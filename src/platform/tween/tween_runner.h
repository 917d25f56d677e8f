#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/tween/animation_curve.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace engine {

class GameObject;
class Object;
class Time;

// Keeps the running tweens of a world and advances them once a frame (World::step). Tweens are
// made with tween_value / tween_scale (tween.h), which also say how they count time.
//
// Time, loops and owners are kept here and the eases come from tweeny: its own tween stepping
// counts whole milliseconds in 16 bits, which would round progress and cap durations at 65 s.
class TweenRunner {
 public:
  // What a kind of tween built on a value tween does with it (a scale tween moves the scale):
  // begin runs at the first update after the delay, apply with every value before on_update.
  struct Target {
    std::function<void()> begin;
    std::function<void(float)> apply;
  };

  // The frame's tween pass. Tweens are timed on the world clock, which World::step has already
  // moved on by delta_time: that keeps them in step with routines and scheduled calls.
  void update(float delta_time);

  // A tween of `owner` (a component or an object; `owner_object` is the object it sits on) from
  // now on `time`, the clock of the owner's world.
  Tween start(const Object& owner, const GameObject& owner_object, const Time& time, float from,
              float to, float duration, Target target = {});

  void cancel(TweenId id);
  int cancel_owned_by(const Component& owner);
  // The object's own tweens and those of its components.
  int cancel_owned_by(const GameObject& object);
  bool running(TweenId id) const;
  // Tweens still running, those waiting for their first update included.
  std::size_t size() const;

 private:
  friend class Tween;

  struct Entry {
    TweenId id = 0;
    const Object* owner = nullptr;       // identity only; never read through
    const GameObject* object = nullptr;  // identity only; never read through
    std::weak_ptr<void> lifetime;
    double start = 0;
    float from = 0;
    float to = 0;
    float duration = 0;
    float delay = 0;
    int loops = 1;
    LoopMode mode = LoopMode::Restart;
    Ease ease = Ease::Linear;
    std::optional<AnimationCurve> curve;
    Target target;
    // Shared so that a callback may replace itself while it runs.
    std::shared_ptr<std::function<void(float)>> on_update;
    std::shared_ptr<std::function<void()>> on_complete;
    long long last_leg = 0;
    bool begun = false;
    bool over = false;  // completed, cancelled or orphaned; dropped after the pass
  };

  Entry* find(TweenId id);
  const Entry* find(TweenId id) const;
  void advance(Entry& entry, double now);
  // Reports a value; false when the tween stopped meanwhile (cancelled, or its owner gone).
  bool emit(Entry& entry, float value);
  template <class Match>
  int cancel_where(Match match);

  const Time* time_ = nullptr;
  std::vector<Entry> active_;
  std::vector<Entry> pending_;  // started during a pass; they join at the next one
  TweenId next_id_ = 1;
  bool updating_ = false;
};

}  // namespace engine
