#pragma once

#include <string>
#include <string_view>

#include "platform/ads/ad_types.h"

// What the interstitial and the rewarded video share: a placement identifier, a load and a
// show through the ad service with the ads manager as listener, and the handling of the
// results that the manager routes back. A failed load asks the manager to load the same kind
// again after a delay that grows with each failure in a row.
class FullScreenAd {
 public:
  std::string adID;
  bool loaded = false;  // has loaded (false again after a load failure); a show keeps it

  const std::string& ID() const { return adID; }

  void Load();
  // Goes to the ad service whether or not the placement has loaded.
  void Show();

  void OnAdLoaded();
  void OnFailedToLoad(engine::AdError error, std::string_view message);
  void OnFailedToShow(engine::AdError error, std::string_view message);
  void OnShowStart() {}
  void OnShowClick() {}

 protected:
  explicit FullScreenAd(std::string id) : adID(std::move(id)) {}
  ~FullScreenAd() = default;

  // The class name that log lines show.
  virtual const char* ClassName() const = 0;
  // The ads manager's method that loads the manager's placement of this kind.
  virtual const char* ReloadMethod() const = 0;

 private:
  int failedLoads_ = 0;  // in a row
};
