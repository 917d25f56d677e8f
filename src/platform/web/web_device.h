#pragma once

#include <string>

#include "platform/device/device.h"

namespace engine::web {

// The device services of a browser page: a short vibration where the browser has one, web
// addresses (the privacy policy, the store page) opened in a new tab, other addresses refused
// with a line in the log.
class WebDevice : public Device {
 public:
  static constexpr const char* kIdentifier = "com.ricochetpaint.game";

  void vibrate() override;
  void open_url(const std::string& url) override;
  std::string application_identifier() const override { return kIdentifier; }

  // Only http(s) addresses and the store's scheme leave the page.
  static bool may_open(const std::string& url);
};

}  // namespace engine::web
