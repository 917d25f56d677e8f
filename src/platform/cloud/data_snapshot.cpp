/*
 * Steps from a node's value to its children, each handed out as a snapshot holding its own copy.
 */
#include "platform/cloud/data_snapshot.h"

namespace engine {

std::vector<DataSnapshot> DataSnapshot::Children() const {
  std::vector<DataSnapshot> children;
  // Scalars, null and arrays count as having no children.
  if (!value_.is_object()) return children;
  children.reserve(value_.size());
  for (const auto& [key, value] : value_.items()) children.emplace_back(key, value);
  return children;
}

DataSnapshot DataSnapshot::Child(const std::string& key) const {
  if (!value_.is_object()) return {key, nullptr};
  auto found = value_.find(key);
  return {key, found == value_.end() ? nlohmann::ordered_json() : *found};
}

}  // namespace engine
