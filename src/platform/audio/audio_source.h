#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"

namespace engine {

// A sound the game ships: the name it is known by and the file it comes from (assets/).
struct AudioClip {
  std::string name;
  std::string file;  // relative to assets/; empty for a clip made in memory
  float length_seconds = 0;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

// Plays a clip (music: looping, one at a time) and one-shot effects that mix over each other.
// The audio backend follows what the source holds and plays; headless, the source still records
// every play so the game's sound rules can be checked.
class AudioSource : public Component {
 public:
  struct Played {
    std::string clip;  // its name, as the game's rules speak of it
    float volume;
    bool one_shot;
    AudioClipPtr sound;  // the clip itself: the backend plays its file
  };

  AudioClipPtr clip;
  float volume = 1;
  bool loop = false;
  bool mute = false;

  void play();
  void stop();
  bool is_playing() const { return playing_; }
  // Mixes an effect over whatever plays, at volume × volume_scale.
  void play_one_shot(const AudioClipPtr& effect, float volume_scale = 1);

  // Everything played so far, oldest first.
  const std::vector<Played>& history() const { return history_; }
  // Effects asked for since the backend last took them.
  std::vector<Played> take_pending_one_shots();
  // Counts plays and stops of the looping clip (the backend restarts its stream on a change).
  long play_generation() const { return generation_; }

  void on_update() override;

 private:
  bool playing_ = false;
  double started_at_ = 0;
  long generation_ = 0;
  std::vector<Played> history_;
  std::vector<Played> pending_;
};

}  // namespace engine
