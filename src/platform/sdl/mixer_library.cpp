/*
 * Builds the process-wide table of SDL_mixer functions that sound code calls through.
 * MixerLibrary::load runs open_library once and keeps its result, so later calls get the same
 * pointer or the same nullptr. A web build fills the table from functions linked into the page,
 * while other builds open the shared library with dlopen and look up each entry by name. The table
 * is handed out whole or not at all, so a caller that gets one need not test single entries.
 */
#include "platform/sdl/mixer_library.h"

#include <memory>
#include <mutex>
#include <string>

#include "platform/core/log.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace engine::sdl {
namespace {

#ifdef __EMSCRIPTEN__
// The page links the mixer in: its functions are at hand.
std::unique_ptr<MixerLibrary> open_library(std::string&) {
  // Nothing can fail here, so the error text stays untouched and the result is never null.
  auto l = std::make_unique<MixerLibrary>();
  l->Init = &::Mix_Init;
  l->Quit = &::Mix_Quit;
  l->OpenAudio = &::Mix_OpenAudio;
  l->CloseAudio = &::Mix_CloseAudio;
  l->AllocateChannels = &::Mix_AllocateChannels;
  l->ReserveChannels = &::Mix_ReserveChannels;
  l->LoadMUS = &::Mix_LoadMUS;
  l->FreeMusic = &::Mix_FreeMusic;
  l->LoadWAV_RW = &::Mix_LoadWAV_RW;
  l->FreeChunk = &::Mix_FreeChunk;
  l->PlayChannelTimed = &::Mix_PlayChannelTimed;
  l->HaltChannel = &::Mix_HaltChannel;
  l->Volume = &::Mix_Volume;
  l->PlayMusic = &::Mix_PlayMusic;
  l->HaltMusic = &::Mix_HaltMusic;
  l->VolumeMusic = &::Mix_VolumeMusic;
  return l;
}
#else
// The major version's library, as the build's headers are.
constexpr const char* kLibraryFile = "libSDL2_mixer-2.0.so.0";

// Function is deduced from the member passed in, so the cast gives the pointer that member's type.
// dlsym checks no types: the name must be the function the member was declared from.
template <class Function>
bool resolve(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!function) error = std::string("it has no ") + name;
  return function != nullptr;
}

// On failure it returns nullptr with the reason in error, which load puts into its log line.
std::unique_ptr<MixerLibrary> open_library(std::string& error) {
  // Kept open for the life of the process: its decoders keep global state.
  void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = why ? why : "it could not be loaded";
    return nullptr;
  }
  auto library = std::make_unique<MixerLibrary>();
  MixerLibrary& l = *library;
  // The && chain stops at the first missing name, so error names that one.
  const bool complete = resolve(handle, "Mix_Init", l.Init, error) &&
                        resolve(handle, "Mix_Quit", l.Quit, error) &&
                        resolve(handle, "Mix_OpenAudio", l.OpenAudio, error) &&
                        resolve(handle, "Mix_CloseAudio", l.CloseAudio, error) &&
                        resolve(handle, "Mix_AllocateChannels", l.AllocateChannels, error) &&
                        resolve(handle, "Mix_ReserveChannels", l.ReserveChannels, error) &&
                        resolve(handle, "Mix_LoadMUS", l.LoadMUS, error) &&
                        resolve(handle, "Mix_FreeMusic", l.FreeMusic, error) &&
                        resolve(handle, "Mix_LoadWAV_RW", l.LoadWAV_RW, error) &&
                        resolve(handle, "Mix_FreeChunk", l.FreeChunk, error) &&
                        resolve(handle, "Mix_PlayChannelTimed", l.PlayChannelTimed, error) &&
                        resolve(handle, "Mix_HaltChannel", l.HaltChannel, error) &&
                        resolve(handle, "Mix_Volume", l.Volume, error) &&
                        resolve(handle, "Mix_PlayMusic", l.PlayMusic, error) &&
                        resolve(handle, "Mix_HaltMusic", l.HaltMusic, error) &&
                        resolve(handle, "Mix_VolumeMusic", l.VolumeMusic, error);
  // Puts the file in front, as in "libSDL2_mixer-2.0.so.0: it has no Mix_Init".
  if (!complete) error = std::string(kLibraryFile) + ": " + error;
  return complete ? std::move(library) : nullptr;
}
#endif

}  // namespace

// A failed load also uses up the once flag: later calls return nullptr without another try or log
// line.
const MixerLibrary* MixerLibrary::load() {
  static std::once_flag once;
  static std::unique_ptr<MixerLibrary> library;
  std::call_once(once, [] {
    std::string error;
    library = open_library(error);
    if (!library) Log::error("no sound: the sound mixer could not be loaded (" + error + ")");
  });
  return library.get();
}

}  // namespace engine::sdl
