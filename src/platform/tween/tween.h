#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/ease.h"

namespace engine {

class Component;
class GameObject;
class TweenRunner;

// Value tweens, advanced by the frame loop after routines (see World::step).
//
//   tween_value(*this, 0, 1, 0.5f).ease(curve).delay(0.25f).loops(3).on_update(f).on_complete(g);
//
// Timing. A tween runs on the world clock from the moment it is started. Started during a
// frame's steps (before the tween pass), it gets its first update in that same frame, at time 0:
// its `from`, unless the ease says otherwise. Started inside a tween callback or between frames,
// it gets its first update in the next frame, whose time has moved on by that frame's length.
// Nothing is reported during the delay. Time is never lost: a frame that spans the end of a
// cycle carries the rest of its time into the next cycle, so cycle k always begins exactly
// delay + k × duration after the start, whatever the frame times.
//
// Values. The ease maps the cycle's normalised time to progress p, and the value is
// from + (to − from) × p; at p = 1 it is exactly `to` (linear, every named Ease, and any curve
// whose last value is 1). Each cycle's (each ping-pong leg's) last update sees its end value
// exactly: when a frame crosses the end of a cycle, on_update gets that end value first and then
// the value the carried time reaches in the next cycle (once per frame, however many cycles the
// frame spans).
//
// Loops. loops(n) plays the tween n times in all (1, the default, plays it once). Restart: each
// repetition runs from `from` to `to`. PingPong: one repetition is the round trip, out to `to`
// and back to `from`, each leg one duration, the way back the mirror image in time of the way
// out; it ends at `from`. kForever repeats without end and never completes.
//
// Completion. After the last repetition on_update gets the final value (exactly `to`, or `from`
// after a ping-pong), then on_complete runs once. A zero duration completes at its first update.
//
// Owners. A tween belongs to a component or a scene object and keeps only a weak link to it:
// once the owner is removed the tween stops silently and calls nothing more. Tweens run on
// while their owner is inactive or disabled. cancel() and cancel_tweens() stop tweens at once,
// without completion; that is safe from inside any callback, the tween's own included.
//
// A Tween is a handle: copies refer to the same tween, and calls on a handle whose tween has
// ended do nothing. Configure a tween right after starting it. A handle must not outlive the
// world.

using TweenId = std::uint64_t;

// Loop count that repeats without end.
inline constexpr int kForever = -1;

enum class LoopMode {
  Restart,   // every repetition starts again at `from`
  PingPong,  // out to `to` and back to `from`; a repetition is the round trip
};

class Tween {
 public:
  // A handle to no tween.
  Tween() = default;

  // Linear unless told otherwise. A curve is evaluated on the normalised time 0..1 and copied.
  Tween& ease(Ease ease);
  Tween& ease(const AnimationCurve& curve);
  // Seconds between the start and the first update.
  Tween& delay(float seconds);
  // Number of repetitions (see above), or kForever.
  Tween& loops(int count, LoopMode mode = LoopMode::Restart);
  // Every frame with the value (a scale tween gets its progress 0..1); replaces an earlier one.
  Tween& on_update(std::function<void(float)> callback);
  // Once, after the last update of the last repetition; replaces an earlier one.
  Tween& on_complete(std::function<void()> callback);

  TweenId id() const { return id_; }
  // Not yet completed, cancelled or stopped by the loss of its owner.
  bool running() const;
  void cancel();

 private:
  friend class TweenRunner;
  Tween(TweenRunner* runner, TweenId id) : runner_(runner), id_(id) {}

  TweenRunner* runner_ = nullptr;
  TweenId id_ = 0;
};

// A float from `from` to `to` over `duration` seconds, reported through on_update.
Tween tween_value(Component& owner, float from, float to, float duration);
Tween tween_value(GameObject& owner, float from, float to, float duration);
// The object's local scale, from what it is when the tween begins (after the delay) to `to`.
Tween tween_scale(GameObject& object, const Vec3& to, float duration);

// Cancels the tweens owned by the component; returns how many.
int cancel_tweens(Component& owner);
// Cancels the tweens owned by the object and by its components; returns how many.
int cancel_tweens(GameObject& owner);

}  // namespace engine
