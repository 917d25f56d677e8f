/*
 * Gives each dependency status a fixed name.
 */
#include "platform/cloud/dependency_status.h"

namespace engine {

std::string_view to_string(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::NotConfigured:
      return "NotConfigured";
    case DependencyStatus::Unreachable:
      return "Unreachable";
    case DependencyStatus::ServiceDown:
      return "ServiceDown";
    case DependencyStatus::Damaged:
      return "Damaged";
    case DependencyStatus::Refused:
      return "Refused";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about an unhandled one.
  return "Unknown";
}

}  // namespace engine
