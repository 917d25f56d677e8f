#pragma once

#include <string>
#include <vector>

#include "platform/input/input.h"

namespace engine {

// A list of pointer and key actions, each due at a frame number, fed into Input by whoever
// drives the frames (tests and the demo bot).
class ScriptedInput {
 public:
  enum class Action { Press, Move, Release, Key, Text };

  ScriptedInput& press(long frame, Vec2 position);
  ScriptedInput& move(long frame, Vec2 position);
  ScriptedInput& release(long frame, Vec2 position);
  ScriptedInput& key(long frame, Key key);
  // Text typed (UTF-8), as a keyboard or an input method delivers it.
  ScriptedInput& text(long frame, std::string utf8);

  // Feeds the actions due at this frame; call before stepping that frame.
  void apply(long frame, Input& input);
  bool finished() const { return next_ >= steps_.size(); }

 private:
  struct Step {
    long frame;
    Action action;
    Vec2 position;
    Key key;
    std::string text;
  };
  ScriptedInput& add(Step step);

  std::vector<Step> steps_;
  size_t next_ = 0;
};

}  // namespace engine
