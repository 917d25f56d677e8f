/*
 * Starts tweens in the runner of the object's world and adjusts them through a small handle made
 * of a runner and an id. Values are checked before anything is started, and a refused tween yields
 * an empty handle. Each setter looks its tween up again and does nothing when there is none, so a
 * chain of calls works on an empty handle or one whose tween is no longer found.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_runner.h"

namespace engine {
namespace {

// Below this a duration is treated as none: it would only make a huge count of cycles.
constexpr float kShortestDuration = 1e-6f;

// A bad start or end value refuses the tween, as there is nothing sensible to show, but a bad
// duration only shortens it to 0. A duration of 5e-7 also becomes 0, being under the limit.
Tween start(const Object& owner, GameObject& object, float from, float to, float duration,
            TweenRunner::Target target = {}) {
  if (!std::isfinite(from) || !std::isfinite(to)) {
    Log::error("tween of " + object.name() + ": refused a non-finite start or end value");
    return {};
  }
  if (!std::isfinite(duration) || duration < 0) {
    Log::error("tween of " + object.name() + ": duration " + std::to_string(duration) +
               " is not a length of time; it ends at once");
    duration = 0;
  }
  if (duration < kShortestDuration) duration = 0;
  World& world = object.world();
  return world.tweens().start(owner, object, world.time(), from, to, duration, std::move(target));
}

}  // namespace

Tween tween_value(Component& owner, float from, float to, float duration) {
  return start(owner, owner.game_object(), from, to, duration);
}

Tween tween_value(GameObject& owner, float from, float to, float duration) {
  return start(owner, owner, from, to, duration);
}

Tween tween_scale(GameObject& object, const Vec3& to, float duration) {
  if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z)) {
    Log::error("scale tween of " + object.name() + ": refused a non-finite scale");
    return {};
  }
  // The start scale is read when the tween begins, so a delayed tween starts from wherever
  // the object is by then. The tween stops with the object, so the transform is never stale.
  Transform* transform = &object.transform();
  // Shared because begin and apply are separate function objects that must see the same start
  // scale: begin overwrites it, apply reads it.
  auto from = std::make_shared<Vec3>(transform->local_scale());
  TweenRunner::Target target;
  target.begin = [transform, from] { *from = transform->local_scale(); };
  target.apply = [transform, from, to](float p) {
    transform->set_local_scale(glm::mix(*from, to, p));
  };
  // The tween runs from 0 to 1, so its value is the mixing weight. A weight beyond 1 extrapolates:
  // from 1 to 3 at 1.1 gives 3.2.
  return start(object, object, 0, 1, duration, std::move(target));
}

int cancel_tweens(Component& owner) {
  return owner.world().tweens().cancel_owned_by(owner);
}

// Scale tweens are started with the object itself as owner, so this overload is the one that names
// their owner.
int cancel_tweens(GameObject& owner) {
  return owner.world().tweens().cancel_owned_by(owner);
}

// --- The handle ---

Tween& Tween::ease(Ease ease) {
  if (auto* e = runner_ ? runner_->find(id_) : nullptr) {
    e->ease = ease;
    // Drops a curve set by an earlier call, leaving the named ease as the only choice.
    e->curve.reset();
  }
  return *this;
}

Tween& Tween::ease(const AnimationCurve& curve) {
  if (auto* e = runner_ ? runner_->find(id_) : nullptr) {
    // An empty curve evaluates to 0 everywhere, which would hold progress at the start, so linear
    // easing takes its place.
    if (curve.empty()) {
      Log::error("tween: the ease curve has no keys; easing linearly");
      e->ease = Ease::Linear;
      e->curve.reset();
    } else {
      e->curve = curve;
    }
  }
  return *this;
}

Tween& Tween::delay(float seconds) {
  if (auto* e = runner_ ? runner_->find(id_) : nullptr) {
    if (!std::isfinite(seconds) || seconds < 0) {
      Log::error("tween: delay " + std::to_string(seconds) + " is not a length of time; none");
      seconds = 0;
    }
    e->delay = seconds;
  }
  return *this;
}

Tween& Tween::loops(int count, LoopMode mode) {
  if (auto* e = runner_ ? runner_->find(id_) : nullptr) {
    // A count of 0 or less becomes 1 unless it equals kForever, which is let through unchanged.
    if (count < 1 && count != kForever) {
      Log::error("tween: loop count " + std::to_string(count) + " is not a count; it plays once");
      count = 1;
    }
    e->loops = count;
    e->mode = mode;
  }
  return *this;
}

Tween& Tween::on_update(std::function<void(float)> callback) {
  // An empty callback is stored as null, which clears an earlier one; calling an empty
  // std::function would throw.
  if (auto* e = runner_ ? runner_->find(id_) : nullptr)
    e->on_update =
        callback ? std::make_shared<std::function<void(float)>>(std::move(callback)) : nullptr;
  return *this;
}

Tween& Tween::on_complete(std::function<void()> callback) {
  if (auto* e = runner_ ? runner_->find(id_) : nullptr)
    e->on_complete =
        callback ? std::make_shared<std::function<void()>>(std::move(callback)) : nullptr;
  return *this;
}

bool Tween::running() const {
  return runner_ && runner_->running(id_);
}

void Tween::cancel() {
  if (runner_) runner_->cancel(id_);
}

}  // namespace engine
