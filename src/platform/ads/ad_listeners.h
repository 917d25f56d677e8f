#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "platform/ads/ad_types.h"

namespace engine {

// Base of whatever the ad service calls back. Answers come frames after the request, so the
// service holds a listener weakly: an answer whose listener has gone by then is dropped.
class AdListener {
 public:
  AdListener() = default;
  // A copy is a listener of its own, with its own lifetime.
  AdListener(const AdListener&) : AdListener() {}
  AdListener& operator=(const AdListener&) { return *this; }

  // `call`, made harmless once this listener has gone.
  template <class Call>
  auto while_alive(Call call) const {
    return [alive = std::weak_ptr<const char>(lifetime_), call = std::move(call)](auto&&... args) {
      if (!alive.expired()) call(std::forward<decltype(args)>(args)...);
    };
  }

 protected:
  virtual ~AdListener() = default;

 private:
  std::shared_ptr<const char> lifetime_ = std::make_shared<const char>('\0');
};

// Told once how an initialisation ended.
class AdInitializationListener : public AdListener {
 public:
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(AdError error, std::string_view message) = 0;

 protected:
  ~AdInitializationListener() override = default;
};

// Told how the load of a full-screen placement ended.
class AdLoadListener : public AdListener {
 public:
  virtual void OnPlacementLoaded(std::string_view placement_id) = 0;
  virtual void OnPlacementFailedToLoad(std::string_view placement_id, AdError error,
                                       std::string_view message) = 0;

 protected:
  ~AdLoadListener() override = default;
};

// Told what happens to a full-screen placement on screen.
class AdShowListener : public AdListener {
 public:
  virtual void OnPlacementShowFailure(std::string_view placement_id, AdError error,
                                      std::string_view message) = 0;
  virtual void OnPlacementShowStart(std::string_view placement_id) = 0;
  virtual void OnPlacementShowClick(std::string_view placement_id) = 0;
  virtual void OnPlacementShowComplete(std::string_view placement_id,
                                       AdShowCompletion completion) = 0;

 protected:
  ~AdShowListener() override = default;
};

}  // namespace engine
