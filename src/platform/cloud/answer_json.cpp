/*
 * Turns JSON text into values while bounding how deep it may nest. A scan of the brackets guards
 * the plain parse; the ordered read instead drives a streaming parser whose events fill a flat
 * list of children. There depth_ gives each event its meaning: 0 is the answer itself, 1 a child,
 * 2 a member of a child, and values further down are dropped. Once the parse has succeeded, the
 * list is sorted through indices, cut to the last entries the query asks for and moved into one
 * object.
 */
#include "platform/cloud/answer_json.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/cloud/query_order.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

std::string too_deep(int max_depth) {
  return "the answer nests deeper than " + std::to_string(max_depth) + " levels";
}

// Whether the text's arrays and objects nest deeper than max_depth; one pass, no recursion.
bool nests_deeper(std::string_view text, int max_depth) {
  // A stray closing bracket can take the depth below zero; such text is not JSON, and the parse
  // that follows refuses it.
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    // Brackets inside a string do not nest, and an escaped quote does not end the string, so the
    // character after a backslash is skipped.
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With max_depth 2, [[1]] reaches depth 2 and passes, while [[[ stops the scan at its third
      // bracket.
      if (++depth > max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Streams the answer: the children of the top object are gathered as they come, each keeping
// only the wanted members; deeper values are passed over without being built.
class ChildrenReader {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  struct Child {
    std::string key;
    Json value;
  };

  // The list of wanted names is held by reference, so it must outlive the reader.
  ChildrenReader(const std::vector<std::string>& kept, int max_depth)
      : kept_(kept), max_depth_(max_depth) {}

  bool null() { return scalar(Json()); }
  bool boolean(bool value) { return scalar(Json(value)); }
  bool number_integer(number_integer_t value) { return scalar(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return scalar(Json(value)); }
  bool number_float(number_float_t value, const string_t&) { return scalar(Json(value)); }
  bool string(string_t& value) { return scalar(Json(std::move(value))); }
  bool binary(binary_t&) { return fail("the answer holds binary data"); }
  bool start_object(std::size_t) { return open(true); }
  bool start_array(std::size_t) { return open(false); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& key) {
    // The index copies the key before the key is moved into the list. In {"a":1,"b":2,"a":3} the
    // second a finds position 0, clears the 1 and then takes the 3, so the order stays a, b.
    if (depth_ == 1) {
      auto [it, added] = index_.try_emplace(key, children_.size());
      // A repeated key replaces the value where the key first stood, as a JSON object does.
      if (added)
        children_.push_back({std::move(key), Json()});
      else
        children_[it->second].value = Json();
      // Set after the push_back, because a growing vector moves its elements and an earlier
      // pointer would dangle.
      child_ = &children_[it->second];
    } else if (depth_ == 2) {
      // An unwanted member leaves the name empty, which makes slot() drop its value.
      member_ = std::find(kept_.begin(), kept_.end(), key) != kept_.end() ? key : std::string();
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    if (error_.empty()) error_ = std::string("the answer is not JSON: ") + error.what();
    return false;
  }

  const std::string& error() const { return error_; }
  bool top_is_null() const { return top_null_; }
  std::vector<Child>& children() { return children_; }

 private:
  // The first reason stands; returning false makes the parser stop.
  bool fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }
  // Where a value just read at the current depth goes.
  Json* slot() {
    if (depth_ == 1) return &child_->value;
    // Elements of a child that is an array have no key, so a child [1,2] ends up as [].
    if (depth_ == 2 && !member_.empty() && child_->value.is_object())
      return &child_->value[member_];
    return nullptr;
  }
  bool scalar(Json value) {
    if (depth_ == 0) {
      // A bare null is the one scalar accepted as a whole answer: it stands for a node that does
      // not exist.
      if (!value.is_null()) return fail("the answer is not a JSON object");
      top_null_ = true;
      return true;
    }
    if (Json* target = slot()) *target = std::move(value);
    return true;
  }
  bool open(bool object) {
    if (depth_ == 0 && !object) return fail("the answer is not a JSON object");
    if (depth_ >= 1) {
      // The slot is looked up before the depth rises, since the container belongs to the level
      // around it. With "s" kept, {"a":{"s":5,"t":[1]}} becomes {"a":{"s":5}}: t has no slot, and
      // its 1 lies at depth 3.
      if (Json* target = slot()) *target = object ? Json::object() : Json::array();
    }
    if (++depth_ > max_depth_) return fail(too_deep(max_depth_));
    return true;
  }
  bool close() {
    --depth_;
    // Back at depth 1 the child is complete, so its last member name must not apply to what
    // follows.
    if (depth_ == 1) member_.clear();
    return true;
  }

  const std::vector<std::string>& kept_;
  const int max_depth_;
  int depth_ = 0;
  bool top_null_ = false;
  std::vector<Child> children_;
  std::unordered_map<std::string, size_t> index_;
  Child* child_ = nullptr;  // valid while depth_ >= 1 and after a key
  std::string member_;      // the kept member being read, or empty
  std::string error_;
};

}  // namespace

std::optional<nlohmann::json> parse_answer(std::string_view text, std::string& error,
                                           int max_depth) {
  if (nests_deeper(text, max_depth)) {
    error = too_deep(max_depth);
    return std::nullopt;
  }
  // The last argument turns exceptions off: malformed text gives a discarded value instead of a
  // throw.
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    error = "the answer is not JSON";
    return std::nullopt;
  }
  return value;
}

std::optional<Json> read_ordered_children(std::string_view text, const TreeQuery& query,
                                          const std::vector<std::string>& kept, std::string& error,
                                          int max_depth) {
  ChildrenReader reader(kept, max_depth);
  if (!Json::sax_parse(text, &reader)) {
    error = reader.error().empty() ? "the answer is not JSON" : reader.error();
    return std::nullopt;
  }
  if (reader.top_is_null()) return Json();
  auto& children = reader.children();

  // Sorting positions leaves the children in place, so each one kept is moved just once, at the
  // end.
  std::vector<size_t> order(children.size());
  std::iota(order.begin(), order.end(), size_t{0});
  if (query.order_by_child) {
    static const Json kNull;
    auto child_value = [&](size_t i) -> const Json& {
      const Json& child = children[i].value;
      // A child that is no object, or lacks the member, sorts as null and so comes first.
      if (!child.is_object()) return kNull;
      auto found = child.find(*query.order_by_child);
      return found == child.end() ? kNull : *found;
    };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return comes_before(child_value(a), child_value(b));
    });
  }
  // Five children with a limit of 2 give first = 3, keeping positions 3 and 4 of the order. A
  // limit of 0 keeps none; a negative one is ignored.
  size_t first = 0;
  if (query.limit_to_last && *query.limit_to_last >= 0 &&
      order.size() > static_cast<size_t>(*query.limit_to_last))
    first = order.size() - static_cast<size_t>(*query.limit_to_last);
  Json result = Json::object();
  auto& members = result.get_ref<Json::object_t&>();
  members.reserve(order.size() - first);
  // The keys are distinct already: appended without the search that insertion makes.
  for (size_t i = first; i < order.size(); ++i)
    members.emplace_back(std::move(children[order[i]].key), std::move(children[order[i]].value));
  return result;
}

}  // namespace engine
