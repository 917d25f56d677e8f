#pragma once

#include <string>

#include "platform/cloud/tree_database.h"
#include "platform/cloud/tree_query.h"

namespace engine {

// A read of a node's children, ordered and limited; built from a DatabaseReference.
class DatabaseQuery {
 public:
  DatabaseQuery(TreeDatabase& database, TreeQuery query)
      : database_(&database), query_(std::move(query)) {}

  // Keeps only the last `count` children of the order.
  DatabaseQuery LimitToLast(int count) const;
  // Reads the children; done runs on the main thread from a later frame.
  void GetValueAsync(TreeDatabase::ReadCallback done) const;

  const TreeQuery& query() const { return query_; }

 private:
  TreeDatabase* database_;
  TreeQuery query_;
};

}  // namespace engine
