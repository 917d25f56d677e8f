#pragma once

#include <cstdint>
#include <string>

#include "platform/cloud/database_query.h"
#include "platform/cloud/tree_database.h"

namespace engine {

// A node of the tree database, addressed by its keys from the root. Cheap to copy; valid while
// the database it came from lives.
class DatabaseReference {
 public:
  // The root of the database.
  explicit DatabaseReference(TreeDatabase& database) : database_(&database) {}

  // The child of that key. The key is data: whatever it holds, it names one child of this node.
  DatabaseReference Child(const std::string& key) const;
  // Sets this node to the integer; not awaited. A node with an empty key is never written
  // (an error line says so).
  void SetValueAsync(int64_t value) const;
  // A query of this node's children ordered by the value of their child `key`, ascending.
  DatabaseQuery OrderByChild(const std::string& key) const;
  // Reads this node's children in key order.
  void GetValueAsync(TreeDatabase::ReadCallback done) const;

  const TreePath& path() const { return path_; }

 private:
  DatabaseReference(TreeDatabase& database, TreePath path)
      : database_(&database), path_(std::move(path)) {}

  TreeDatabase* database_;
  TreePath path_;
};

}  // namespace engine
