/*
 * Checks two separate codings: a date-time stored as the Base64 text of its tick count, and a text
 * whose letters are shifted along the alphabet. Both are tested against fixed results and by going
 * there and back, and the date-time also with text that cannot be read.
 */
#include "profile/custom_encryption.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/core/log.h"

namespace {

using engine::DateTime;

TEST(CustomEncryption, EncodesTheTickBytesAsBase64) {
  EXPECT_EQ(CustomEncryption::EncryptDateTime(DateTime::from_civil(2024, 1, 1)), "AMAAmVwK3Ag=");
  EXPECT_EQ(CustomEncryption::EncryptDateTime(DateTime{}), "AAAAAAAAAAA=");
}

TEST(CustomEncryption, DateTimeRoundTrips) {
  for (const DateTime t : {DateTime{}, DateTime::from_civil(2024, 1, 1),
                           DateTime::from_civil(1999, 12, 31, 23, 59, 59) + engine::TimeSpan{123},
                           DateTime{3'155'378'975'999'999'999}}) {
    const std::string text = CustomEncryption::EncryptDateTime(t);
    // Eight bytes are 64 bits, which take eleven Base64 digits and one padding sign.
    EXPECT_EQ(text.size(), 12u);
    EXPECT_TRUE(text.ends_with('=') && !text.ends_with("=="));
    EXPECT_EQ(CustomEncryption::DecryptDateTime(text).ticks, t.ticks) << text;
  }
}

TEST(CustomEncryption, MalformedTextLogsAndGivesTheZeroDateTime) {
  engine::Log::capture();
  for (const char* text : {"", "AMAAmVwK3Ag", "AMAAmV#K3Ag=", "AMA=mVwK3Ag=", "AAAA",
                           "//////////8=" /* negative ticks */}) {
    // Cleared for each text, so the count below belongs to that text alone.
    engine::Log::clear_captured();
    EXPECT_EQ(CustomEncryption::DecryptDateTime(text).ticks, 0) << text;
    EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "date-time"), 1) << text;
  }
  engine::Log::stop_capture();
}

// The shift wraps within a case: X moved by 3 is A. Digits and punctuation stay.
TEST(CustomEncryption, LetterShiftMovesLettersAlongTheirAlphabet) {
  EXPECT_EQ(CustomEncryption::EncryptString("abc XYZ, xyz 019!", 3), "def ABC, abc 019!");
  EXPECT_EQ(CustomEncryption::EncryptString("Hello", -1), "Gdkkn");
  EXPECT_EQ(CustomEncryption::DecryptString("def ABC", 3), "abc XYZ");
}

TEST(CustomEncryption, EncryptThenDecryptGivesTheInputBack) {
  const std::string input = "The Quick brown FOX, 42 jumps; over (the) lazy-dog? ~@#";
  // Covers a full turn of the alphabet in both directions, zero included.
  for (int shift = -26; shift <= 26; ++shift) {
    const std::string encrypted = CustomEncryption::EncryptString(input, shift);
    EXPECT_EQ(CustomEncryption::DecryptString(encrypted, shift), input) << shift;
    for (size_t i = 0; i < input.size(); ++i) {
      // The cast is needed because isalpha is undefined for negative char values.
      if (!std::isalpha(static_cast<unsigned char>(input[i]))) {
        EXPECT_EQ(encrypted[i], input[i]);
      }
    }
  }
}

// Any Unicode letter is a letter to the shift and lands in A-Z or a-z; other characters,
// surrogate pairs included, pass unchanged.
TEST(CustomEncryption, OtherLettersAreMappedIntoTheLatinAlphabet) {
  // The results match the code's distance from a or A, modulo 26: é is 233, 233 - 97 = 136, and
  // 136 mod 26 = 6, which is g. The original letter cannot be recovered from that.
  EXPECT_EQ(CustomEncryption::EncryptString("\u00e9", 0), "g");  // é, lower case
  EXPECT_EQ(CustomEncryption::EncryptString("\u00c4", 0), "B");  // Ä, upper case
  EXPECT_EQ(CustomEncryption::EncryptString("\u4e2d", 0), "a");  // 中, a letter with no case
  EXPECT_EQ(CustomEncryption::EncryptString("\u00bd\u20ac \U0001F600", 5),
            "\u00bd\u20ac \U0001F600");  // ½ € and an emoji
}

}  // namespace
