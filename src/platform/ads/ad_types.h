#pragma once

#include <string_view>

namespace engine {

// Why the ad service turned a request down. Its name is what log lines show.
enum class AdError {
  Unknown,
  Internal,
  InvalidArgument,
  NotInitialized,
  NoConnection,
  NoFill,
  Timeout,
  NotReady,
  AlreadyShowing,
  PlayerError,
};
std::string_view ad_error_name(AdError error);

// How a full-screen ad ended: watched to its end, skipped, or the service cannot tell.
enum class AdShowCompletion { Completed, Skipped, Unknown };

// Where a banner sits on the screen.
enum class BannerPosition {
  TopLeft,
  TopCenter,
  TopRight,
  Center,
  BottomLeft,
  BottomCenter,
  BottomRight,
};
std::string_view banner_position_name(BannerPosition position);

}  // namespace engine
