#pragma once

#include <nlohmann/json.hpp>

#include "platform/cloud/tree_query.h"

namespace engine {

// Orders the members of a node's value as the query asks and keeps only the last
// limit_to_last of them. Ordered by a child: children without it (or with null) first, then
// booleans, numbers ascending, texts, objects; equal values keep the order they came in.
// The node is taken by value so that its children move into the result.
nlohmann::ordered_json order_children(nlohmann::ordered_json node, const TreeQuery& query);

// Strict "comes before" of that order for two values of the child ordered by.
bool comes_before(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);

}  // namespace engine
