#pragma once

#include <string>

#include "platform/device/device.h"

struct _SDL_Haptic;

namespace engine::sdl {

// The device services of a desktop: rumble on a game controller's haptics when there is one
// (else an information line), web addresses opened in the browser, store addresses logged,
// and the application identifier from the environment (RICOCHET_PAINT_APP_ID).
class DesktopDevice : public Device {
 public:
  static constexpr const char* kDefaultIdentifier = "com.ricochetpaint.game";

  DesktopDevice();
  ~DesktopDevice() override;

  void vibrate() override;
  void open_url(const std::string& url) override;
  std::string application_identifier() const override { return identifier_; }

  // What open_url does with an address: only web and store addresses are let through.
  enum class UrlKind { Web, Store, Refused };
  static UrlKind classify(const std::string& url);

 private:
  std::string identifier_;
  _SDL_Haptic* haptic_ = nullptr;
  bool haptics_initialised_ = false;
};

}  // namespace engine::sdl
