#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ads/ad_listeners.h"
#include "platform/ads/ad_types.h"

namespace engine {

class World;

// A banner's load answer: exactly one of the two is called.
struct BannerLoadCallbacks {
  std::function<void()> loaded;
  std::function<void(std::string_view message)> error;
};
// What happens to a banner once it is asked to show.
struct BannerShowCallbacks {
  std::function<void()> clicked;
  std::function<void()> shown;
  std::function<void()> hidden;
};

// The advertising service. Every answer comes later, on the main thread, from update() in
// the frame loop: never inside the call that asked. Listeners are held weakly (AdListener);
// banner callbacks guard their own target (AdListener::while_alive).
class AdService {
 public:
  virtual ~AdService() = default;

  // Kept for the initialisation that follows (consent: category "gdpr", key "consent").
  virtual void set_metadata(std::string_view category, std::string_view key,
                            std::string_view value) = 0;
  virtual void initialize(std::string_view game_id, bool test_mode,
                          AdInitializationListener& listener) = 0;
  virtual void load(std::string_view placement_id, AdLoadListener& listener) = 0;
  virtual void show(std::string_view placement_id, AdShowListener& listener) = 0;
  // Where the next banner load places its banner.
  virtual void set_banner_position(BannerPosition position) = 0;
  virtual void load_banner(std::string_view placement_id, BannerLoadCallbacks callbacks) = 0;
  virtual void show_banner(std::string_view placement_id, BannerShowCallbacks callbacks) = 0;

  // Called by the frame loop at the start of every frame, after time has advanced: delivers
  // the answers that have come due.
  virtual void update(World& world) = 0;
  // True while an ad covers the whole screen (the game's input is held back meanwhile).
  virtual bool covers_screen() const { return false; }
};

}  // namespace engine
