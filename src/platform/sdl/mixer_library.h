#pragma once

#include <SDL2/SDL_mixer.h>

namespace engine::sdl {

// SDL_mixer's entry points, loaded when the sound is first opened. A run without sound (a
// screenshot, a test) never needs it, and linking it at start-up would make every process map
// the decoders it pulls in (FluidSynth with GLib, JACK, libsndfile, FLAC, MP3 …): several
// milliseconds before the window opens.
struct MixerLibrary {
  // The library, loaded once for the whole process and never unloaded; nullptr when it cannot
  // be loaded (the reason logged once).
  static const MixerLibrary* load();

  decltype(&::Mix_Init) Init = nullptr;
  decltype(&::Mix_Quit) Quit = nullptr;
  decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&::Mix_ReserveChannels) ReserveChannels = nullptr;
  decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
  decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
  decltype(&::Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&::Mix_Volume) Volume = nullptr;
  decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
  decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
  decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
};

}  // namespace engine::sdl
