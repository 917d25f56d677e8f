#pragma once

#include <filesystem>
#include <string>

#include "platform/core/game_identity.h"
#include "platform/device/device.h"

struct _SDL_Haptic;

namespace engine::sdl {

// The device services of a desktop: rumble on a game controller's haptics when there is one
// (else an information line), web addresses opened in the browser, store addresses logged,
// documents that ship with the game (file:// addresses inside its document folder) opened in
// the browser too, and the application identifier from the game's variable APP_ID, else the
// game's own.
class DesktopDevice : public Device {
 public:
  explicit DesktopDevice(const GameIdentity& game);
  ~DesktopDevice() override;

  void vibrate() override;
  void open_url(const std::string& url) override;
  std::string application_identifier() const override { return identifier_; }

  // The folder whose files may be opened as file:// addresses (the game's assets).
  void set_document_folder(std::filesystem::path folder) { documents_ = std::move(folder); }

  // What open_url does with an address: only web and store addresses, and files that exist
  // inside `documents`, are let through.
  enum class UrlKind { Web, Store, Document, Refused };
  static UrlKind classify(const std::string& url, const std::filesystem::path& documents = {});

 private:
  std::string identifier_;
  std::filesystem::path documents_;
  _SDL_Haptic* haptic_ = nullptr;
  bool haptics_initialised_ = false;
};

}  // namespace engine::sdl
