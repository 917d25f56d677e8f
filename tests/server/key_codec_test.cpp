/*
 * Checks KeyCodec with tables of cases: percent-decoding and encoding of a key in a URL path, and
 * a separate UTF-8 check, since decoding alone accepts any byte.
 */
#include "key_codec.h"

#include <gtest/gtest.h>

namespace scores {
namespace {

TEST(KeyCodecTest, DecodesEscapesAndRefusesMalformedOnes) {
  struct Case {
    std::string segment;
    std::optional<std::string> decoded;
  };
  const Case cases[] = {
      {"Bob%2CAAECAwQFBgc%3D", "Bob,AAECAwQFBgc="},
      {"a%2fb%2Fc", "a/b/c"},  // hex digits in either case
      {"plain-._~", "plain-._~"},
      {"a+b", "a+b"},  // '+' is not a space in a path
      {"%00%FF", std::string("\0\xFF", 2)},
      {"%", std::nullopt},
      {"ab%4", std::nullopt},
      {"%G1", std::nullopt},
      {"%u0041", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodec::decode(c.segment), c.decoded) << c.segment;
}

TEST(KeyCodecTest, EncodesEverythingButUnreservedAndRoundTrips) {
  // The ë is two bytes in UTF-8, C3 AB, so it becomes two escapes.
  EXPECT_EQ(KeyCodec::encode("Zoë,+/=~"), "Zo%C3%AB%2C%2B%2F%3D~");
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  EXPECT_EQ(KeyCodec::decode(KeyCodec::encode(every_byte)), every_byte);
}

TEST(KeyCodecTest, AcceptsOnlyWellFormedUtf8) {
  struct Case {
    std::string text;
    bool valid;
  };
  // An overlong form spends more bytes than needed: C0 AF carries the bits of 2F, the slash. ED A0
  // 80 would be U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
  const Case cases[] = {
      {"ascii", true},
      {"Zoë 日本 🎯", true},
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong, three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\x80", false},              // stray continuation
      {"\xE6\x97", false},          // cut short
      {"ok\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodec::is_valid_utf8(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace scores
