/*
 * Reads typed values out of a parsed JSON document and throws a JsonFieldError that names the
 * field when one does not fit. parse_json makes the document; JsonField walks it through
 * operator[] and at, each step returning a new field with a longer path and the same number limit.
 * A JsonField only refers to its value, so the document must outlive every field taken from it.
 */
#include "platform/core/json_field.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// "0.5" for 0.5f, "100000" for 1e5f: the bounds in messages read as they are written.
std::string format_bound(float f) {
  std::string s = std::to_string(f);
  // to_string writes six decimals, so the dot stops the stripping before it reaches the whole
  // part's zeros: "100000.000000" becomes "100000." and then "100000".
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

JsonFieldError::JsonFieldError(const std::string& path, const std::string& problem)
    : std::runtime_error(path.empty() ? problem : path + ": " + problem),
      path_(path),
      problem_(problem) {}

nlohmann::json parse_json(std::string_view text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    // The library's text starts with its own "[json.exception...] " tag; keep what and where.
    std::string what = e.what();
    const size_t tag_end = what.find("] ");
    if (what.starts_with("[json.exception") && tag_end != std::string::npos)
      what.erase(0, tag_end + 2);
    throw JsonFieldError("", "not valid JSON: " + what);
  }
}

JsonField::JsonField(const nlohmann::json& value, std::string path, float number_limit)
    : value_(value), path_(std::move(path)), number_limit_(number_limit) {}

void JsonField::fail(const std::string& problem) const {
  throw JsonFieldError(path_, problem);
}

std::string JsonField::join(std::string_view key) const {
  return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

// A field holding null counts as present; anything but an object has no fields.
bool JsonField::has(std::string_view key) const {
  return value_.is_object() && value_.contains(key);
}

JsonField JsonField::operator[](std::string_view key) const {
  if (!value_.is_object()) fail("expected an object");
  auto it = value_.find(key);
  // The path names the absent field, while the check above names the value that should have held
  // it.
  if (it == value_.end()) throw JsonFieldError(join(key), "missing");
  return JsonField(*it, join(key), number_limit_);
}

const JsonField& JsonField::object(std::initializer_list<std::string_view> known) const {
  if (!value_.is_object()) fail("expected an object");
  for (const auto& [key, _] : value_.items()) {
    bool listed = false;
    for (std::string_view k : known) listed = listed || key == k;
    if (!listed) throw JsonFieldError(join(key), "unknown field");
  }
  return *this;
}

size_t JsonField::array(size_t min_size) const {
  if (!value_.is_array()) fail("expected an array");
  if (value_.size() < min_size) fail("expected at least " + std::to_string(min_size) + " entries");
  return value_.size();
}

JsonField JsonField::at(size_t index) const {
  const std::string path = path_ + "[" + std::to_string(index) + "]";
  if (!value_.is_array() || index >= value_.size()) throw JsonFieldError(path, "missing");
  return JsonField(value_[index], path, number_limit_);
}

// The size is tested first, so the loop stays inside the array. A wrong entry faults the whole
// array here; a number out of range is reported later by numbers(), with its own index.
void JsonField::expect_numbers(size_t count) const {
  bool all_numbers = value_.is_array() && value_.size() == count;
  for (size_t i = 0; all_numbers && i < count; ++i) all_numbers = value_[i].is_number();
  if (!all_numbers) fail("expected " + std::to_string(count) + " numbers");
}

float JsonField::number() const {
  if (!value_.is_number()) fail("expected a number");
  // Checked as a double before narrowing: 1e39 is finite here but too large for a float. NaN would
  // pass the limit comparison, hence isfinite.
  const double d = value_.get<double>();
  if (!std::isfinite(d) || std::abs(d) > number_limit_) fail("number out of range");
  return static_cast<float>(d);
}

// Both bounds are included and compared after rounding to float, so 1.00000001 passes a high of 1.
float JsonField::number_in(float low, float high) const {
  const float n = number();
  if (n < low || n > high)
    fail("expected a number from " + format_bound(low) + " to " + format_bound(high));
  return n;
}

int JsonField::integer_in(int low, int high) const {
  // 5.0 is refused, because the parser stores it as a floating-point number.
  if (!value_.is_number_integer()) fail("expected a whole number");
  // Does not return, since fail throws. Without the unsigned test below, 18446744073709551615
  // would read as -1 and pass a low of -1; a negative high rules out unsigned values before its
  // cast could turn it into a huge limit.
  auto out_of_range = [&] {
    fail("expected a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  };
  // An unsigned value beyond the signed range would wrap round when read as signed.
  if (value_.is_number_unsigned() &&
      (high < 0 || value_.get<unsigned long long>() > static_cast<unsigned long long>(high)))
    out_of_range();
  const long long n = value_.get<long long>();
  if (n < low || n > high) out_of_range();
  return static_cast<int>(n);
}

std::string JsonField::string() const {
  if (!value_.is_string()) fail("expected a text");
  return value_.get<std::string>();
}

Vec3 JsonField::vec3() const {
  const auto n = numbers<3>();
  return {n[0], n[1], n[2]};
}

Color JsonField::color() const {
  if (value_.is_string()) return hex_color();
  if (!value_.is_array() || (value_.size() != 3 && value_.size() != 4))
    fail("expected \"#RRGGBB\", \"#RRGGBBAA\" or 3 or 4 numbers from 0 to 1");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < value_.size(); ++i) c[i] = at(i).number_in(0, 1);
  return {c[0], c[1], c[2], c[3]};
}

Color JsonField::hex_color() const {
  const std::string s = value_.get<std::string>();
  // Seven or nine characters leave three or four whole pairs after the '#', so s[i + 1] and c[k]
  // stay in range.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
    fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
    const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) fail("expected \"#RRGGBB\" or \"#RRGGBBAA\"");
    // "#FF8000" gives 255, 128 and 0, so 1, about 0.502 and 0; alpha keeps its 1.
    c[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace engine
