#pragma once

#include <string>
#include <string_view>

#include "platform/core/clock.h"

// Short texts made from date-times, and a letter shift. No state.
class CustomEncryption {
 public:
  // Base64 of the date-time's tick count as 8 little-endian bytes: always 12 characters
  // ending in one "=" (2024-01-01 00:00:00 gives "AMAAmVwK3Ag=").
  static std::string EncryptDateTime(engine::DateTime dateTime);
  // The reverse. A text that is not Base64 of at least 8 bytes, or whose ticks are not a date
  // of years 1 to 9999, logs an error and gives the zero date-time (0001-01-01 00:00:00).
  static engine::DateTime DecryptDateTime(std::string_view text);

  // Moves every letter `shift` places along A-Z or a-z (UTF-8 in and out); DecryptString with
  // the same shift undoes it for A-Z and a-z. Everything but letters is copied unchanged.
  static std::string EncryptString(std::string_view input, int shift);
  static std::string DecryptString(std::string_view input, int shift);

 private:
  static std::string ShiftString(std::string_view input, long long shift);
};
