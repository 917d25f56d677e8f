#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/cloud/data_snapshot.h"
#include "platform/cloud/dependency_status.h"
#include "platform/cloud/tree_query.h"

namespace engine {

// A backend of the game's tree database (the shared score table). Every answer arrives later,
// on the main thread, from deliver(), which the frame loop calls once a frame; never inside
// the call that asked.
class TreeDatabase {
 public:
  using StatusCallback = std::function<void(DependencyStatus)>;
  // Whether the read succeeded, and the node read (its children in query order).
  using ReadCallback = std::function<void(bool, const DataSnapshot&)>;

  virtual ~TreeDatabase() = default;

  // Checks that the database can be used.
  virtual void check_dependencies(StatusCallback done) = 0;
  // Sets the node to an integer, replacing whatever was below it. Not awaited: a write that
  // fails is lost.
  virtual void set_value(const TreePath& path, int64_t value) = 0;
  virtual void get_value(const TreeQuery& query, ReadCallback done) = 0;
  // Runs the answers that have arrived; called by the frame loop.
  virtual void deliver() = 0;
  // Whether some request still waits for its answer (for runs that must not end before).
  virtual bool busy() const = 0;
  // Waits, at most `most`, until the answers to everything asked so far are ready for
  // deliver(); false at once from a backend that cannot tell.
  virtual bool wait_for_answers(std::chrono::milliseconds /*most*/) { return false; }
  // Waits until every write asked so far is durably stored by a backend that keeps them
  // itself (the table on this device); a remote backend's writes are the service's to keep.
  virtual void flush() {}
};

}  // namespace engine
