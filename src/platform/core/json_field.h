#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace engine {

// A fault in a JSON document. `path` leads to the field ("targets[4].size"; empty for the
// document itself); what() reads "targets[4].size: expected 3 numbers".
class JsonFieldError : public std::runtime_error {
 public:
  JsonFieldError(const std::string& path, const std::string& problem);
  const std::string& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string path_;
  std::string problem_;
};

// Parses a document. Bad syntax and numbers no float can hold are a JsonFieldError
// ("not valid JSON: parse error at line 1, column 13: ...").
nlohmann::json parse_json(std::string_view text);

// A JSON value with the path that leads to it, so every complaint can name its field. Each
// reader checks the value's type and range and throws JsonFieldError when it does not fit.
class JsonField {
 public:
  static constexpr float kAnyFiniteNumber = std::numeric_limits<float>::max();

  // Numbers beyond ±number_limit are refused as out of range; fields read from this one
  // inherit the limit.
  explicit JsonField(const nlohmann::json& value, std::string path = {},
                     float number_limit = kAnyFiniteNumber);

  const nlohmann::json& value() const { return value_; }
  const std::string& path() const { return path_; }
  [[noreturn]] void fail(const std::string& problem) const;

  // --- Objects ---
  bool has(std::string_view key) const;
  // A required field ("missing" when absent).
  JsonField operator[](std::string_view key) const;
  // An object whose keys are all among the known ones: a misspelt key is a mistake.
  const JsonField& object(std::initializer_list<std::string_view> known) const;

  // --- Arrays ---
  // The size of an array of at least min_size entries.
  size_t array(size_t min_size) const;
  JsonField at(size_t index) const;
  // An array of exactly N numbers ("expected N numbers").
  template <size_t N>
  std::array<float, N> numbers() const {
    expect_numbers(N);
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = at(i).number();
    return out;
  }

  // --- Values ---
  float number() const;
  float number_in(float low, float high) const;
  int integer_in(int low, int high) const;
  std::string string() const;
  Vec3 vec3() const;
  // "#RRGGBB", "#RRGGBBAA" or 3 or 4 numbers from 0 to 1 (alpha 1 when left out).
  Color color() const;

 private:
  std::string join(std::string_view key) const;
  void expect_numbers(size_t count) const;
  Color hex_color() const;

  const nlohmann::json& value_;
  std::string path_;
  float number_limit_;
};

}  // namespace engine
