#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// A node of a tree database: the keys from the root down, each kept exactly as given. Keys are
// data: a backend escapes them, so no key can address another node.
using TreePath = std::vector<std::string>;

// A read of the children of a node: in key order, or ordered by one child's value (ascending;
// children without it first, ties by key), and optionally only the last few of that order.
struct TreeQuery {
  TreePath path;
  std::optional<std::string> order_by_child;
  std::optional<int> limit_to_last;
};

}  // namespace engine
