/*
 * Checks request inputs and hands back either the converted value or a reason for refusing it. The
 * player key, bearer secret and top count are checked as text, while score and country both go
 * through json_integer, pass its refusal on unchanged and then add their own range. The functions
 * share no state, so they may be called in any order.
 */
#include "validation.h"

#include <nlohmann/json.hpp>

#include "key_codec.h"

namespace scores::validation {
namespace {

bool is_token_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '+' || c == '/';
}

// Folds only ASCII A to Z, by adding 32 ('B' 66 becomes 'b' 98), so the result does not depend on
// the locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

Checked<std::string> player_key(std::string_view raw_segment) {
  auto decoded = KeyCodec::decode(raw_segment);
  if (!decoded) return Checked<std::string>::refused("player key has a malformed %-escape");
  // Emptiness and length are judged after decoding, so %41 counts as one byte, not three.
  if (decoded->empty()) return Checked<std::string>::refused("player key is empty");
  if (decoded->size() > kMaxKeyBytes)
    return Checked<std::string>::refused("player key is longer than " +
                                         std::to_string(kMaxKeyBytes) + " bytes");
  if (!KeyCodec::is_valid_utf8(*decoded))
    return Checked<std::string>::refused("player key is not valid UTF-8");
  return Checked<std::string>::ok(std::move(*decoded));
}

Checked<int64_t> json_integer(std::string_view body) {
  auto parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded()) return Checked<int64_t>::refused("body is not JSON");
  // The library counts unsigned numbers as integers too, and its parser stores non-negative ones
  // as unsigned, so this branch takes the negatives.
  if (parsed.is_number_integer() && !parsed.is_number_unsigned())
    return Checked<int64_t>::ok(parsed.get<int64_t>());
  // Above INT64_MAX the cast would change the value, so 9223372036854775808 is refused; 5.0 is a
  // float and is refused as well.
  if (parsed.is_number_unsigned() && parsed.get<uint64_t>() <= uint64_t{INT64_MAX})
    return Checked<int64_t>::ok(static_cast<int64_t>(parsed.get<uint64_t>()));
  return Checked<int64_t>::refused("body is not a JSON integer");
}

Checked<int64_t> score(std::string_view body) {
  auto value = json_integer(body);
  if (!value) return value;
  if (*value.value < 0 || *value.value > kMaxScore)
    return Checked<int64_t>::refused("score is outside 0.." + std::to_string(kMaxScore));
  return value;
}

Checked<int64_t> country(std::string_view body, int countries) {
  auto value = json_integer(body);
  if (!value) return value;
  // With 249 countries, 248 is the highest index taken.
  if (*value.value < -1 || *value.value >= countries)
    return Checked<int64_t>::refused("country is outside -1.." + std::to_string(countries - 1));
  return value;
}

Checked<std::string> bearer_secret(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer";
  // The length test comes first so that the index of the character after the scheme is in range.
  if (authorization.size() <= kScheme.size() ||
      !equals_ignoring_case(authorization.substr(0, kScheme.size()), kScheme) ||
      authorization[kScheme.size()] != ' ')
    return Checked<std::string>::refused("Authorization must be 'Bearer <secret>'");
  std::string_view secret = authorization.substr(kScheme.size());
  while (!secret.empty() && secret.front() == ' ') secret.remove_prefix(1);
  size_t body = 0;
  while (body < secret.size() && is_token_char(secret[body])) ++body;
  size_t end = body;
  while (end < secret.size() && secret[end] == '=') ++end;
  // Padding may only end the secret: abc= is read to its end at 4 and passes here, a=b stops at 2
  // of 3 and is refused, and = alone has no body.
  if (body == 0 || end != secret.size())
    return Checked<std::string>::refused("bearer secret has characters outside the token alphabet");
  if (secret.size() < kMinSecretLength || secret.size() > kMaxSecretLength)
    return Checked<std::string>::refused("bearer secret must be " +
                                         std::to_string(kMinSecretLength) + ".." +
                                         std::to_string(kMaxSecretLength) + " characters");
  return Checked<std::string>::ok(std::string(secret));
}

Checked<int> top_count(std::string_view text) {
  // Three characters at most keep n at 999 or below, so it cannot overflow; leading zeros pass,
  // 007 giving 7.
  if (text.empty() || text.size() > 3)
    return Checked<int>::refused("limitToLast must be 1.." + std::to_string(kMaxTopCount));
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return Checked<int>::refused("limitToLast must be 1.." + std::to_string(kMaxTopCount));
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxTopCount)
    return Checked<int>::refused("limitToLast must be 1.." + std::to_string(kMaxTopCount));
  return Checked<int>::ok(n);
}

}  // namespace scores::validation
