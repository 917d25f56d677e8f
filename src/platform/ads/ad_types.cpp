/*
 * Turns ad errors and banner positions into fixed text for log lines and request records; the
 * views point at string literals, so they stay valid for the whole run.
 */
#include "platform/ads/ad_types.h"

namespace engine {

std::string_view ad_error_name(AdError error) {
  switch (error) {
    case AdError::Unknown:
      return "Unknown";
    case AdError::Internal:
      return "Internal";
    case AdError::InvalidArgument:
      return "InvalidArgument";
    case AdError::NotInitialized:
      return "NotInitialized";
    case AdError::NoConnection:
      return "NoConnection";
    case AdError::NoFill:
      return "NoFill";
    case AdError::Timeout:
      return "Timeout";
    case AdError::NotReady:
      return "NotReady";
    case AdError::AlreadyShowing:
      return "AlreadyShowing";
    case AdError::PlayerError:
      return "PlayerError";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. With no
  // default in the switch, a compiler that warns about unhandled enumerators can point out a new
  // one that has no name yet.
  return "Unknown";
}

std::string_view banner_position_name(BannerPosition position) {
  switch (position) {
    case BannerPosition::TopLeft:
      return "TopLeft";
    case BannerPosition::TopCenter:
      return "TopCenter";
    case BannerPosition::TopRight:
      return "TopRight";
    case BannerPosition::Center:
      return "Center";
    case BannerPosition::BottomLeft:
      return "BottomLeft";
    case BannerPosition::BottomCenter:
      return "BottomCenter";
    case BannerPosition::BottomRight:
      return "BottomRight";
  }
  return "BottomCenter";
}

}  // namespace engine
