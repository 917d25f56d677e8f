/*
 * Packs a date-time's ticks into Base64 and back, and shifts the letters of UTF-8 text. Decoding a
 * date-time checks the text first and the tick range second, so a bad one never leaves as a date.
 * The letter shift works on UTF-16 units between two conversions, and both directions share one
 * routine that differs only in the sign of the shift.
 */
#include "profile/custom_encryption.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/log.h"
#include "profile/unicode_letters.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Ticks of 9999-12-31 23:59:59.9999999, the last date-time there is.
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

// Three bytes fill 24 bits, written as four 6-bit characters; a last group of n bytes needs n + 1
// of them and "=" for the rest.
std::string base64_encode(const uint8_t* bytes, size_t size) {
  std::string text;
  for (size_t i = 0; i < size; i += 3) {
    const size_t n = std::min<size_t>(3, size - i);
    uint32_t block = uint32_t(bytes[i]) << 16;
    if (n > 1) block |= uint32_t(bytes[i + 1]) << 8;
    if (n > 2) block |= bytes[i + 2];
    for (size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[(block >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// Standard padded Base64; nothing for any other text.
std::optional<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  std::vector<uint8_t> bytes;
  uint32_t block = 0;
  for (size_t i = 0; i < text.size() - padding; ++i) {
    // Searches 64 characters, leaving out the array's closing zero, which a zero byte in the text
    // would otherwise match. A "=" before the padding is refused here too.
    const char* found = std::char_traits<char>::find(kAlphabet, 64, text[i]);
    if (!found) return std::nullopt;
    block = block << 6 | uint32_t(found - kAlphabet);
    if (i % 4 == 3) {
      for (int k = 2; k >= 0; --k) bytes.push_back(uint8_t(block >> (8 * k)));
      block = 0;
    }
  }
  // Two leftover characters hold 12 bits, the low 4 of them dropped; three hold 18, the low 2
  // dropped.
  if (padding == 2) bytes.push_back(uint8_t(block >> 4));
  if (padding == 1) {
    bytes.push_back(uint8_t(block >> 10));
    bytes.push_back(uint8_t(block >> 2));
  }
  return bytes;
}

// UTF-8 to UTF-16 code units; a malformed sequence becomes U+FFFD.
std::u16string to_utf16(std::string_view text) {
  std::u16string units;
  for (size_t i = 0; i < text.size();) {
    const auto lead = uint8_t(text[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    uint32_t code = length == 1   ? lead
                    : length == 2 ? lead & 0x1f
                    : length == 3 ? lead & 0x0f
                                  : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = uint8_t(text[i + k]);
      valid = (next & 0xc0) == 0x80;
      code = code << 6 | (next & 0x3f);
    }
    // Smallest code for each length: C0 80 decodes to 0, below 0x80, and is refused as overlong.
    static constexpr uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kShortest[length] && code <= 0x10ffff &&
            !(code >= 0xd800 && code <= 0xdfff);
    // Only one byte is skipped, so a cut-off E2 82 gives two U+FFFD, one for each byte.
    if (!valid) {
      units += u'\uFFFD';
      ++i;
      continue;
    }
    // A code beyond 16 bits becomes a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
    if (code >= 0x10000) {
      units += char16_t(0xd800 + ((code - 0x10000) >> 10));
      units += char16_t(0xdc00 + ((code - 0x10000) & 0x3ff));
    } else {
      units += char16_t(code);
    }
    i += length;
  }
  return units;
}

void append_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xc0 | code >> 6);
    out += char(0x80 | (code & 0x3f));
  } else if (code < 0x10000) {
    out += char(0xe0 | code >> 12);
    out += char(0x80 | ((code >> 6) & 0x3f));
    out += char(0x80 | (code & 0x3f));
  } else {
    out += char(0xf0 | code >> 18);
    out += char(0x80 | ((code >> 12) & 0x3f));
    out += char(0x80 | ((code >> 6) & 0x3f));
    out += char(0x80 | (code & 0x3f));
  }
}

std::string to_utf8(std::u16string_view units) {
  std::string out;
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    const bool high = u >= 0xd800 && u <= 0xdbff;
    // A pair is joined and its low half skipped by the ++i; a surrogate on its own becomes U+FFFD.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xdc00 && units[i + 1] <= 0xdfff) {
      append_utf8(out, 0x10000 + ((uint32_t(u) - 0xd800) << 10) + (units[++i] - 0xdc00));
    } else {
      append_utf8(out, (u >= 0xd800 && u <= 0xdfff) ? 0xfffd : u);
    }
  }
  return out;
}

}  // namespace

std::string CustomEncryption::EncryptDateTime(engine::DateTime dateTime) {
  std::array<uint8_t, 8> bytes{};
  const auto ticks = static_cast<uint64_t>(dateTime.ticks);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(ticks >> (8 * i));
  return base64_encode(bytes.data(), bytes.size());
}

engine::DateTime CustomEncryption::DecryptDateTime(std::string_view text) {
  const auto bytes = base64_decode(text);
  if (!bytes || bytes->size() < 8) {
    engine::Log::error("not an encoded date-time: \"" + std::string(text) + "\"");
    return {};
  }
  uint64_t ticks = 0;
  // Bytes after the eighth are ignored.
  for (size_t i = 0; i < 8; ++i) ticks |= uint64_t((*bytes)[i]) << (8 * i);
  // A set top bit makes the count negative, so the check below needs both ends.
  const auto signed_ticks = static_cast<int64_t>(ticks);
  if (signed_ticks < 0 || signed_ticks > kMaxTicks) {
    engine::Log::error("encoded date-time out of range: \"" + std::string(text) + "\"");
    return {};
  }
  return {signed_ticks};
}

std::string CustomEncryption::EncryptString(std::string_view input, int shift) {
  return ShiftString(input, shift);
}

std::string CustomEncryption::DecryptString(std::string_view input, int shift) {
  // Widened before negating, since the negative of the smallest int does not fit an int.
  return ShiftString(input, -static_cast<long long>(shift));
}

std::string CustomEncryption::ShiftString(std::string_view input, long long shift) {
  std::u16string units = to_utf16(input);
  for (char16_t& unit : units) {
    if (!IsUnicodeLetter(unit)) continue;
    // Adding 26 keeps a small negative shift in range: "a" by -3 is 0 - 3 + 26 = 23, "x". Letters
    // outside A-Z and a-z fold into the same 26: "é" by 1 is (136 + 1 + 26) % 26 = 7, "h", and
    // cannot be recovered.
    const long long base = IsUnicodeUpper(unit) ? 'A' : 'a';
    // Truncating remainder, as the shift has always been computed; only 16 bits are kept.
    unit = char16_t(((unit - base + shift + 26) % 26 + base) & 0xffff);
  }
  return to_utf8(units);
}
