#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

// The value of one node of a tree database as read: its key and its value, a JSON tree whose
// object members stand in query order. Null when the node does not exist.
class DataSnapshot {
 public:
  DataSnapshot() = default;
  DataSnapshot(std::string key, nlohmann::ordered_json value)
      : key_(std::move(key)), value_(std::move(value)) {}

  const std::string& Key() const { return key_; }
  const nlohmann::ordered_json& Value() const { return value_; }

  int ChildrenCount() const { return value_.is_object() ? static_cast<int>(value_.size()) : 0; }
  // The children in query order.
  std::vector<DataSnapshot> Children() const;
  // The child of that key; an empty snapshot when there is none.
  DataSnapshot Child(const std::string& key) const;

 private:
  std::string key_;
  nlohmann::ordered_json value_;
};

}  // namespace engine
