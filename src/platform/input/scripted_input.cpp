/*
 * Plays back a list of input actions ordered by frame. The public builder calls all go through
 * add(), which inserts the step in order and returns the object for chaining, while apply() moves
 * a cursor forward and turns each due step into the matching Input call, once.
 */
#include "platform/input/scripted_input.h"

#include <algorithm>
#include <utility>

namespace engine {

ScriptedInput& ScriptedInput::add(Step step) {
  // Keep the steps ordered by frame; steps of one frame keep the order they were given in.
  auto at = std::upper_bound(steps_.begin() + static_cast<long>(next_), steps_.end(), step.frame,
                             [](long f, const Step& s) { return f < s.frame; });
  // The search began at the cursor, so a step added during playback lands among the unplayed ones,
  // even when its frame has passed.
  steps_.insert(at, step);
  return *this;
}

ScriptedInput& ScriptedInput::press(long frame, Vec2 p) {
  return add({frame, Action::Press, p, Key::Count, {}});
}
ScriptedInput& ScriptedInput::move(long frame, Vec2 p) {
  return add({frame, Action::Move, p, Key::Count, {}});
}
ScriptedInput& ScriptedInput::release(long frame, Vec2 p) {
  return add({frame, Action::Release, p, Key::Count, {}});
}
ScriptedInput& ScriptedInput::key(long frame, Key k) {
  return add({frame, Action::Key, {}, k, {}});
}
ScriptedInput& ScriptedInput::text(long frame, std::string utf8) {
  return add({frame, Action::Text, {}, Key::Count, std::move(utf8)});
}

void ScriptedInput::apply(long frame, Input& input) {
  // Steps from skipped frames are caught up here, still in order.
  while (next_ < steps_.size() && steps_[next_].frame <= frame) {
    const Step& s = steps_[next_++];
    switch (s.action) {
      case Action::Press:
        input.press(s.position);
        break;
      case Action::Move:
        input.move(s.position);
        break;
      case Action::Release:
        input.release(s.position);
        break;
      case Action::Key:
        input.press_key(s.key);
        break;
      case Action::Text:
        input.type_text(s.text);
        break;
    }
  }
}

}  // namespace engine
