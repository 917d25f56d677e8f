/*
 * Checks addresses before SDL opens them, plays a rumble and works out the application identifier.
 * An address goes from open_url() to classify(), which decides by scheme; a file address is
 * decoded by file_of() and then tested by inside() against the document folder. Only a Web or
 * Document verdict reaches SDL_OpenURL, and the others end in the log. The constructor opens the
 * haptic device that vibrate() uses and the destructor closes.
 */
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

// The file a file:// address names, its %XX escapes decoded; empty when malformed.
std::filesystem::path file_of(const std::string& url) {
  std::string path;
  for (size_t i = std::string_view("file://").size(); i < url.size(); ++i) {
    if (url[i] != '%') {
      path += url[i];
      continue;
    }
    if (i + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(url[i + 2])))
      return {};
    // For "%20" this reads "20" as hexadecimal and appends 32, a space. Skipping two characters
    // leaves the loop's own step to pass the last digit.
    path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  // A decoded %00 would end the path early in system calls that take C strings.
  if (path.find('\0') != std::string::npos) return {};
  return path;
}

bool inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const auto real_file = std::filesystem::canonical(file, error);
  if (error || !std::filesystem::is_regular_file(real_file, error)) return false;
  const auto real_folder = std::filesystem::canonical(folder, error);
  if (error) return false;
  // Both paths are canonical by now, with links and ".." resolved, so they compare part by part.
  // For the folder /g/docs, /g/docs/a.html gives a.html and passes, while /g/docs2/a.html gives
  // ../docs2/a.html and fails.
  const auto relative = real_file.lexically_relative(real_folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

DesktopDevice::DesktopDevice(const GameIdentity& game) {
  const char* id =
      game.environment_prefix.empty() ? nullptr : std::getenv(game.variable("APP_ID").c_str());
  // A variable that is set but empty counts as unset.
  identifier_ = id && *id ? id : game.application_id;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
    haptics_initialised_ = true;
    if (SDL_NumHaptics() > 0) haptic_ = SDL_HapticOpen(0);
    // A device that cannot rumble is closed and forgotten, so vibrate() need only test haptic_ for
    // null.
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

DesktopDevice::UrlKind DesktopDevice::classify(const std::string& url,
                                               const std::filesystem::path& documents) {
  // Control characters never belong in an address; they could smuggle a second command.
  if (std::any_of(url.begin(), url.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
    return UrlKind::Refused;
  if (starts_with_nocase(url, "https://") || starts_with_nocase(url, "http://")) {
    return url.find_first_of(" \"'`<>\\") == std::string::npos ? UrlKind::Web : UrlKind::Refused;
  }
  if (starts_with_nocase(url, "market://")) return UrlKind::Store;
  // The character test sees the address as written, so a space must come as %20, which file_of()
  // decodes.
  if (starts_with_nocase(url, "file://") && !documents.empty() &&
      url.find_first_of(" \"'`<>\\") == std::string::npos) {
    const std::filesystem::path file = file_of(url);
    if (!file.empty() && inside(file, documents)) return UrlKind::Document;
  }
  return UrlKind::Refused;
}

void DesktopDevice::open_url(const std::string& url) {
  switch (classify(url, documents_)) {
    case UrlKind::Web:
    case UrlKind::Document:
      if (SDL_OpenURL(url.c_str()) != 0)
        Log::error("could not open " + url + ": " + SDL_GetError());
      break;
    case UrlKind::Store:
      Log::info("would open the store page " + url);
      break;
    case UrlKind::Refused:
      Log::error("not opening \"" + url +
                 "\": only web and store addresses and the game's own documents");
      break;
  }
}

}  // namespace engine::sdl
