/*
 * Builds paths, writes and queries for a node; the database itself is reached only when a value is
 * set or read.
 */
#include "platform/cloud/database_reference.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {

DatabaseReference DatabaseReference::Child(const std::string& key) const {
  TreePath path = path_;
  path.push_back(key);
  return {*database_, std::move(path)};
}

void DatabaseReference::SetValueAsync(int64_t value) const {
  // The root, whose path is empty, is refused like a path with an empty key at any level, so
  // nothing reaches the database.
  if (path_.empty() ||
      std::any_of(path_.begin(), path_.end(), [](const std::string& k) { return k.empty(); })) {
    Log::error("Tree database: a node with an empty key cannot be written; the value is dropped");
    return;
  }
  database_->set_value(path_, value);
}

DatabaseQuery DatabaseReference::OrderByChild(const std::string& key) const {
  return {*database_, TreeQuery{path_, key, std::nullopt}};
}

void DatabaseReference::GetValueAsync(TreeDatabase::ReadCallback done) const {
  database_->get_value(TreeQuery{path_, std::nullopt, std::nullopt}, std::move(done));
}

}  // namespace engine
