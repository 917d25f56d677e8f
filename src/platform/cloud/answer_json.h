#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cloud/tree_query.h"

namespace engine {

// Readers of JSON answers that come from outside (the leaderboard service, or anyone on the
// path to it). Nothing here recurses over the answer: nesting is bounded while reading, and
// no part of the answer is copied node by node.

// How deep an answer may nest; the service's answers nest two levels.
inline constexpr int kMaxAnswerDepth = 32;

// The answer as a JSON value; nothing (and why) when it is not JSON or nests deeper than
// max_depth.
std::optional<nlohmann::json> parse_answer(std::string_view text, std::string& error,
                                           int max_depth = kMaxAnswerDepth);

// A node's children read from an answer that holds them as one object, ordered and limited as
// the query asks (see order_children). Of each child only the members named in `kept` are
// kept, those holding an object or array as an empty one. Null for the answer null (no such
// node); nothing (and why) when the answer is not JSON, not an object or nests too deep.
// Costs O(n log n) in the children, however many arrive.
std::optional<nlohmann::ordered_json> read_ordered_children(std::string_view text,
                                                            const TreeQuery& query,
                                                            const std::vector<std::string>& kept,
                                                            std::string& error,
                                                            int max_depth = kMaxAnswerDepth);

}  // namespace engine
