#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

// A short authored clip: keys of a local position offset and a local scale factor, played once.
struct AnimationClip {
  struct Key {
    float time;
    Vec3 position_offset{0, 0, 0};
    Vec3 scale{1, 1, 1};
  };
  std::vector<Key> keys;
  float duration() const { return keys.empty() ? 0 : keys.back().time; }
};

// Plays named states (clips) on its object. Playing a state while another plays switches to it
// at once; the later request wins.
class Animator : public Component {
 public:
  std::map<std::string, AnimationClip> states;

  void play(const std::string& state);
  const std::string& current_state() const { return current_; }
  bool is_playing() const { return playing_; }
  int play_count(const std::string& state) const;

  void on_start() override;
  void on_update() override;

 private:
  void apply(const AnimationClip& clip, float t);

  std::string current_;
  bool playing_ = false;
  float elapsed_ = 0;
  bool rest_known_ = false;
  Vec3 rest_position_{0, 0, 0};
  Vec3 rest_scale_{1, 1, 1};
  std::map<std::string, int> plays_;
};

}  // namespace engine
