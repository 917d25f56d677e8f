/*
 * Defines the order of JSON values and applies a query to a node's children. Values of different
 * types are ordered by rank, those of one type by their content where it can be compared. The
 * children are sorted through pointers, and those within the limit are then moved into a new
 * object.
 */
#include "platform/cloud/query_order.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Arrays share the last rank with objects.
int type_rank(const Json& value) {
  if (value.is_null()) return 0;
  if (value.is_boolean()) return 1;
  if (value.is_number()) return 2;
  if (value.is_string()) return 3;
  return 4;
}

}  // namespace

bool comes_before(const Json& a, const Json& b) {
  const int ra = type_rank(a), rb = type_rank(b);
  if (ra != rb) return ra < rb;
  // False comes before true; two equal booleans give false both ways, as a strict order for
  // sorting must.
  if (ra == 1) return !a.get<bool>() && b.get<bool>();
  if (ra == 2) {
    if (a.is_number_integer() && b.is_number_integer()) {
      // Compare as integers: doubles lose precision past 2^53.
      if (a.is_number_unsigned() || b.is_number_unsigned())
        return a.get<double>() < b.get<double>();
      return a.get<int64_t>() < b.get<int64_t>();
    }
    return a.get<double>() < b.get<double>();
  }
  if (ra == 3) return a.get_ref<const std::string&>() < b.get_ref<const std::string&>();
  // Two nulls, or two objects or arrays, count as equal, so the stable sort keeps them as they
  // came.
  return false;
}

Json order_children(Json node, const TreeQuery& query) {
  Json result = Json::object();
  // A scalar, null or array has no children to order and gives an empty object.
  if (!node.is_object()) return result;
  // The children are moved, never copied: a copy would walk each subtree node by node.
  auto& members = node.get_ref<Json::object_t&>();
  // Each entry holds a copy of the key and a pointer to the value, so sorting never moves a
  // subtree. The pointers hold because members is not resized until the values are moved out.
  std::vector<std::pair<std::string, Json*>> children;
  children.reserve(members.size());
  for (auto& [key, value] : members) children.emplace_back(key, &value);

  if (query.order_by_child) {
    static const Json kNull;
    auto child_value = [&](const Json* child) -> const Json& {
      if (!child->is_object()) return kNull;
      auto found = child->find(*query.order_by_child);
      return found == child->end() ? kNull : *found;
    };
    std::stable_sort(children.begin(), children.end(), [&](const auto& a, const auto& b) {
      return comes_before(child_value(a.second), child_value(b.second));
    });
  }
  // With 5 children, a limit of 2 starts at position 3, while a limit of 8 starts at 0 and keeps
  // them all.
  size_t first = 0;
  if (query.limit_to_last && *query.limit_to_last >= 0)
    first = children.size() > static_cast<size_t>(*query.limit_to_last)
                ? children.size() - static_cast<size_t>(*query.limit_to_last)
                : 0;
  auto& kept = result.get_ref<Json::object_t&>();
  kept.reserve(children.size() - first);
  // The keys are distinct already: appended without the search that insertion makes.
  for (size_t i = first; i < children.size(); ++i)
    kept.emplace_back(std::move(children[i].first), std::move(*children[i].second));
  return result;
}

}  // namespace engine
