#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// A checked input: the value, or a short reason why it was refused.
template <class T>
struct Checked {
  std::optional<T> value;
  std::string error;

  static Checked ok(T v) { return {std::move(v), {}}; }
  static Checked refused(std::string why) { return {std::nullopt, std::move(why)}; }
  explicit operator bool() const { return value.has_value(); }
};

// The rules every request input must pass before it reaches the store.
namespace validation {

inline constexpr size_t kMaxKeyBytes = 256;     // decoded player key, in bytes
inline constexpr size_t kMaxBodyBytes = 64;     // a written value's body
inline constexpr size_t kMinSecretLength = 16;  // a bearer secret, in characters
inline constexpr size_t kMaxSecretLength = 256;
inline constexpr int kMaxTopCount = 100;  // limitToLast
inline constexpr int64_t kMaxScore = 2147483647;
inline constexpr int kDefaultCountries = 249;

// One path segment: percent-decoded, non-empty, at most kMaxKeyBytes, valid UTF-8.
Checked<std::string> player_key(std::string_view raw_segment);
// A body holding exactly one JSON integer (whitespace around it allowed).
Checked<int64_t> json_integer(std::string_view body);
// Lifetime earnings: 0 .. 2^31-1.
Checked<int64_t> score(std::string_view body);
// A country flag index, or -1 for none: -1 .. countries-1.
Checked<int64_t> country(std::string_view body, int countries);
// "Bearer <secret>", the secret being kMinSecretLength..kMaxSecretLength characters of the
// bearer token alphabet (letters, digits, - . _ ~ + / and trailing =).
Checked<std::string> bearer_secret(std::string_view authorization);
// limitToLast: a decimal 1 .. kMaxTopCount.
Checked<int> top_count(std::string_view text);

}  // namespace validation
}  // namespace scores
