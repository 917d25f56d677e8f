/*
 * Plays one keyframed clip at a time by writing the object's local position and scale, as an
 * offset from and a factor on its rest pose. play() selects a state and restarts the clock, and
 * on_update() advances it until the clip's duration is reached.
 */
#include "platform/render/animator.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/scene/world.h"

namespace engine {

void Animator::on_start() {
  rest_position_ = transform().local_position();
  rest_scale_ = transform().local_scale();
  rest_known_ = true;
}

void Animator::play(const std::string& state) {
  // Requests for unknown states are counted too.
  ++plays_[state];
  if (!states.count(state)) {
    Log::error("animator on " + game_object().name() + " has no state \"" + state + "\"");
    return;
  }
  // If play() comes before on_start(), the rest pose is recorded now, since apply() builds on it.
  if (!rest_known_) on_start();
  current_ = state;
  playing_ = true;
  elapsed_ = 0;
}

int Animator::play_count(const std::string& state) const {
  auto it = plays_.find(state);
  return it == plays_.end() ? 0 : it->second;
}

void Animator::on_update() {
  if (!playing_) return;
  const AnimationClip& clip = states.at(current_);
  elapsed_ += world().time().delta_time();
  if (elapsed_ >= clip.duration()) {
    playing_ = false;
    // Sampling at exactly the duration makes the final pose independent of how far the frame
    // overshot.
    apply(clip, clip.duration());
    return;
  }
  apply(clip, elapsed_);
}

void Animator::apply(const AnimationClip& clip, float t) {
  if (clip.keys.empty()) return;
  // Finds the first key at or after t, which relies on keys in time order.
  auto next = std::find_if(clip.keys.begin(), clip.keys.end(),
                           [t](const AnimationClip::Key& k) { return k.time >= t; });
  AnimationClip::Key key;
  if (next == clip.keys.begin()) {
    key = clip.keys.front();
  } else if (next == clip.keys.end()) {
    key = clip.keys.back();
  } else {
    const auto& a = *(next - 1);
    const auto& b = *next;
    // Between keys at 1.0 and 3.0, t = 1.5 gives u = 0.25.
    float u = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
    key.position_offset = glm::mix(a.position_offset, b.position_offset, u);
    key.scale = glm::mix(a.scale, b.scale, u);
  }
  transform().set_local_position(rest_position_ + key.position_offset);
  transform().set_local_scale(rest_scale_ * key.scale);
}

}  // namespace engine
