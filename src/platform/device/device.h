#pragma once

#include <string>
#include <vector>

namespace engine {

// What the game asks of the device beyond drawing and sound.
class Device {
 public:
  virtual ~Device() = default;
  virtual void vibrate() = 0;
  // Opens an address with the system (a browser, the store).
  virtual void open_url(const std::string& url) = 0;
  // The application's identifier, as the store knows it.
  virtual std::string application_identifier() const = 0;
};

// The device of headless runs: it records what was asked of it. Its identifier is the game's
// when the game gives one, else empty.
class HeadlessDevice : public Device {
 public:
  explicit HeadlessDevice(std::string application_identifier = {})
      : identifier_(std::move(application_identifier)) {}
  void vibrate() override { ++vibrations; }
  void open_url(const std::string& url) override { opened_urls.push_back(url); }
  std::string application_identifier() const override { return identifier_; }

  int vibrations = 0;
  std::vector<std::string> opened_urls;

 private:
  std::string identifier_;
};

}  // namespace engine
