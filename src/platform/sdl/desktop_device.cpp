#include "platform/sdl/desktop_device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/core/log.h"

namespace engine::sdl {
namespace {

constexpr Uint32 kRumbleMilliseconds = 80;

bool starts_with_nocase(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

DesktopDevice::DesktopDevice() {
  const char* id = std::getenv("RICOCHET_PAINT_APP_ID");
  identifier_ = id && *id ? id : kDefaultIdentifier;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
    haptics_initialised_ = true;
    if (SDL_NumHaptics() > 0) haptic_ = SDL_HapticOpen(0);
    if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
      SDL_HapticClose(haptic_);
      haptic_ = nullptr;
    }
  }
}

DesktopDevice::~DesktopDevice() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (haptics_initialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void DesktopDevice::vibrate() {
  if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.6f, kRumbleMilliseconds) == 0) return;
  Log::info("vibrate (no rumble device here)");
}

DesktopDevice::UrlKind DesktopDevice::classify(const std::string& url) {
  // Control characters never belong in an address; they could smuggle a second command.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return UrlKind::Refused;
  if (starts_with_nocase(url, "https://") || starts_with_nocase(url, "http://")) {
    return url.find_first_of(" \"'`<>\\") == std::string::npos ? UrlKind::Web : UrlKind::Refused;
  }
  if (starts_with_nocase(url, "market://")) return UrlKind::Store;
  return UrlKind::Refused;
}

void DesktopDevice::open_url(const std::string& url) {
  switch (classify(url)) {
    case UrlKind::Web:
      if (SDL_OpenURL(url.c_str()) != 0)
        Log::error("could not open " + url + ": " + SDL_GetError());
      break;
    case UrlKind::Store:
      Log::info("would open the store page " + url);
      break;
    case UrlKind::Refused:
      Log::error("not opening \"" + url + "\": only web and store addresses");
      break;
  }
}

}  // namespace engine::sdl
