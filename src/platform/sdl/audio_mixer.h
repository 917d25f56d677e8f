#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {
class World;
}

namespace engine::sdl {

// Plays the world's audio sources through SDL2_mixer. Each live source owns a reserved
// channel for its clip, restarted whenever the source's play generation moves; its one-shot
// effects mix on the free channels. A looping clip is music: it streams from its file instead
// of being decoded whole at load (one stream at a time; a second loops on its channel). A clip
// plays from its own file (relative to the assets folder). With no sound device it falls back to
// SDL's "dummy" driver, so the game runs the same, silently.
class AudioMixer {
 public:
  explicit AudioMixer(std::filesystem::path assets_root);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  bool ok() const { return open_; }
  // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driver() const { return driver_; }

  // Brings the mixer in line with every source; call once a frame after the world's step.
  void update(World& world);

  // Scales every source's volume, music and effects alike (1: as the sources say). The
  // desktop game ducks its sound this way while a full-screen ad plays.
  void set_gain(float gain) { gain_ = gain; }
  float gain() const { return gain_; }

  // Effects started so far (for tests and the log).
  long effects_started() const { return effects_started_; }

  // Stops every sound at once and closes the device on a thread of its own, for the game's
  // end: closing waits while SDL's device thread plays out about two buffers, time the rest of
  // the teardown can use. The mixer plays nothing more; its destructor waits for the closing.
  void close_in_background();
  // Stops every sound at once and leaves the device open for the process's end to release,
  // for when the process ends next: closing would wait while SDL's device thread plays out two
  // more buffers (some 25 ms with a sound card). The device thread mixes silence until then;
  // the mixer plays nothing more and its destructor leaves the device alone.
  void leave_open_for_process_exit();

 private:
  struct Voice {
    Ref<AudioSource> source;
    int channel = -1;
    long generation = -1;
    std::string file;
    bool streaming = false;  // plays as the music stream, not on its channel
  };

  bool open_device();
  void halt();
  // Frees the sounds and closes the device, when it was open, and the mixer (sound halted).
  void close_device(bool device_open);
  // The loaded sound of a clip's file; nothing (reported once) for a clip with no file or a
  // file that does not load.
  Mix_Chunk* chunk(const AudioClip& clip);
  _Mix_Music* music(const AudioClip& clip);
  bool clip_has_file(const AudioClip& clip);
  void silence(Voice& voice);
  int free_reserved_channel() const;
  void follow(Voice& voice, AudioSource& source);

  std::filesystem::path root_;
  bool open_ = false;
  bool sdl_audio_ = false;
  std::string driver_;
  std::vector<Voice> voices_;
  std::map<std::string, Mix_Chunk*> chunks_;  // by file; nullptr for one that failed to load
  std::map<std::string, _Mix_Music*> music_;  // the same, for streams
  std::set<std::string> fileless_;            // clips reported for having no file
  long effects_started_ = 0;
  float gain_ = 1;
  bool closed_ = false;  // close_in_background() has been called
  std::thread closing_;
};

}  // namespace engine::sdl
