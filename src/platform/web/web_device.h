#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/device/device.h"

namespace engine::web {

// The device services of a browser page: a short vibration where the browser has one, and
// addresses opened in a new tab: web addresses as they are, the store's market:// address as the
// store's web page, and documents that ship with the game (file:// addresses of files directly in
// its document folder, such as the privacy policy) as the copy served beside the page. Anything
// else is refused with a line in the log.
class WebDevice : public Device {
 public:
  explicit WebDevice(std::string application_identifier, std::filesystem::path documents = {})
      : identifier_(std::move(application_identifier)), documents_(std::move(documents)) {}

  void vibrate() override;
  void open_url(const std::string& url) override;
  std::string application_identifier() const override { return identifier_; }

  // The address a new tab opens for `url`, relative to the page for a document; none when it
  // may not leave the game.
  static std::optional<std::string> tab_address(const std::string& url,
                                                const std::filesystem::path& documents);

 private:
  std::string identifier_;
  std::filesystem::path documents_;
};

}  // namespace engine::web
