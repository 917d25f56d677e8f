#pragma once

#include <string_view>

namespace engine {

// What a tree database's dependency check found: available, or why not.
enum class DependencyStatus {
  Available,
  NotConfigured,  // this run has no score database at all
  Unreachable,    // the service did not answer in time, or the connection failed
  ServiceDown,    // the service answered that it or its store is down
  Damaged,        // the local database file cannot be used
  Refused,        // an answer the client does not understand
};

std::string_view to_string(DependencyStatus status);

}  // namespace engine
