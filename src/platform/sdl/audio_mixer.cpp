#include "platform/sdl/audio_mixer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/scene/world.h"
#include "platform/sdl/mixer_library.h"

namespace engine::sdl {
namespace {

// Channels 0..kSourceChannels-1 belong to sources; the rest take one-shot effects.
constexpr int kSourceChannels = 8;
constexpr int kChannels = 32;

// The mixer's functions; open_device() loads them before anything else here is called.
const MixerLibrary& mix() {
  return *MixerLibrary::load();
}

int mixer_volume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

}  // namespace

AudioMixer::AudioMixer(std::filesystem::path assets_root) : root_(std::move(assets_root)) {
  open_ = open_device();
  if (!open_) return;
  mix().AllocateChannels(kChannels);
  mix().ReserveChannels(kSourceChannels);
}

bool AudioMixer::open_device() {
  auto try_open = [this] {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdl_audio_ = true;
    // About 12 ms a buffer. Silent, a small one costs nothing and lets the device's thread,
    // which closing waits for, wake sooner.
    const char* driver = SDL_GetCurrentAudioDriver();
    const int samples = driver && std::string_view(driver) == "dummy" ? 256 : 512;
    if (mix().OpenAudio(44100, AUDIO_S16SYS, 2, samples) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdl_audio_ = false;
    return false;
  };
  if (!MixerLibrary::load()) return false;  // the reason is logged
  mix().Init(MIX_INIT_OGG);
  if (!try_open()) {
    Log::info(std::string("no sound device (") + SDL_GetError() + "); playing silently");
    SDL_SetHint("SDL_AUDIODRIVER", "dummy");
    if (!try_open()) {
      Log::error(std::string("audio could not start even silently: ") + SDL_GetError());
      return false;
    }
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  return true;
}

AudioMixer::~AudioMixer() {
  if (!closed_) {
    halt();
    close_device(open_);
  }
  if (closing_.joinable()) closing_.join();
  // Here rather than on the closing thread: SDL counts its subsystems unguarded.
  if (sdl_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioMixer::halt() {
  if (!open_) return;
  mix().HaltMusic();
  mix().HaltChannel(-1);
}

void AudioMixer::close_device(bool device_open) {
  if (!MixerLibrary::load()) return;  // never started
  if (device_open) {
    for (auto& [file, m] : music_)
      if (m) mix().FreeMusic(m);
    for (auto& [file, c] : chunks_)
      if (c) mix().FreeChunk(c);
    mix().CloseAudio();
  }
  mix().Quit();
}

void AudioMixer::close_in_background() {
  if (closed_) return;
  closed_ = true;
  halt();
  // From here the closing thread has the sounds to itself: update() no longer touches them.
  const bool was_open = std::exchange(open_, false);
  try {
    closing_ = std::thread([this, was_open] { close_device(was_open); });
  } catch (const std::system_error&) {  // no thread to be had: closed here and now
    close_device(was_open);
  }
}

void AudioMixer::leave_open_for_process_exit() {
  if (closed_) return;
  closed_ = true;
  halt();
  open_ = false;
  sdl_audio_ = false;  // quitting SDL's audio would close the device after all
}

bool AudioMixer::clip_has_file(const AudioClip& clip) {
  if (!clip.file.empty()) return true;
  if (fileless_.insert(clip.name).second)
    Log::error("cannot play sound \"" + clip.name + "\": the clip names no file");
  return false;
}

Mix_Music* AudioMixer::music(const AudioClip& clip) {
  if (!clip_has_file(clip)) return nullptr;
  if (auto it = music_.find(clip.file); it != music_.end()) return it->second;
  Mix_Music* opened = mix().LoadMUS((root_ / clip.file).string().c_str());
  if (!opened) Log::error("cannot play music " + clip.file + ": " + SDL_GetError());
  music_[clip.file] = opened;
  return opened;
}

Mix_Chunk* AudioMixer::chunk(const AudioClip& clip) {
  if (!clip_has_file(clip)) return nullptr;
  if (auto it = chunks_.find(clip.file); it != chunks_.end()) return it->second;
  Mix_Chunk* loaded =
      mix().LoadWAV_RW(SDL_RWFromFile((root_ / clip.file).string().c_str(), "rb"), 1);
  if (!loaded) Log::error("cannot play sound " + clip.file + ": " + SDL_GetError());
  chunks_[clip.file] = loaded;  // a failure is remembered, so it is reported once
  return loaded;
}

int AudioMixer::free_reserved_channel() const {
  for (int channel = 0; channel < kSourceChannels; ++channel)
    if (std::none_of(voices_.begin(), voices_.end(),
                     [channel](const Voice& v) { return v.channel == channel; }))
      return channel;
  return -1;
}

void AudioMixer::update(World& world) {
  if (!open_) return;
  const std::vector<AudioSource*> sources = world.find_components<AudioSource>();
  auto live = [&](const Voice& v) {
    AudioSource* s = v.source.get();
    return s && s->enabled() && std::find(sources.begin(), sources.end(), s) != sources.end();
  };
  // A source that is gone or switched off falls silent and frees its channel.
  std::erase_if(voices_, [&](Voice& v) {
    if (live(v)) return false;
    silence(v);
    return true;
  });

  for (AudioSource* source : sources) {
    if (!source->enabled()) continue;
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [source](const Voice& v) { return v.source == source; });
    if (it == voices_.end()) {
      voices_.push_back({source, free_reserved_channel(), -1, ""});
      it = voices_.end() - 1;
    }
    follow(*it, *source);

    for (const AudioSource::Played& effect : source->take_pending_one_shots()) {
      if (source->mute || effect.volume <= 0 || !effect.sound) continue;
      Mix_Chunk* sound = chunk(*effect.sound);
      if (!sound) continue;
      int channel = mix().PlayChannelTimed(-1, sound, 0, -1);
      if (channel < 0) continue;  // every effect channel is busy: this one is dropped
      mix().Volume(channel, mixer_volume(effect.volume * gain_));
      ++effects_started_;
    }
  }
}

void AudioMixer::silence(Voice& voice) {
  if (voice.streaming)
    mix().HaltMusic();
  else if (voice.channel >= 0)
    mix().HaltChannel(voice.channel);
  voice.streaming = false;
}

void AudioMixer::follow(Voice& voice, AudioSource& source) {
  if (voice.channel < 0) return;  // more sources than channels: the later ones stay silent
  const int volume = source.mute ? 0 : mixer_volume(source.volume * gain_);
  if (voice.streaming)
    mix().VolumeMusic(volume);
  else
    mix().Volume(voice.channel, volume);
  const std::string file = source.clip ? source.clip->file : "";
  if (voice.generation == source.play_generation() && voice.file == file) return;
  voice.generation = source.play_generation();
  voice.file = file;
  silence(voice);
  if (!source.is_playing() || !source.clip) return;
  const bool stream_free =
      std::none_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.streaming; });
  if (source.loop && stream_free) {
    if (Mix_Music* stream = music(*source.clip)) {
      mix().VolumeMusic(volume);
      voice.streaming = mix().PlayMusic(stream, -1) == 0;
    }
    return;
  }
  if (Mix_Chunk* sound = chunk(*source.clip))
    mix().PlayChannelTimed(voice.channel, sound, source.loop ? -1 : 0, -1);
}

}  // namespace engine::sdl
