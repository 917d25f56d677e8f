#include "platform/device/number_format.h"

#include <climits>
#include <stdexcept>

#include "platform/core/log.h"

namespace engine {
namespace {

// The separator as UTF-8: many locales group with a (narrow) no-break space.
std::string utf8(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

}  // namespace

std::locale locale_named(const std::string& name) {
  try {
    return std::locale(name.c_str());
  } catch (const std::runtime_error&) {
    Log::error("the locale \"" + name + "\" is not installed; numbers are written as in \"C\"");
    return std::locale::classic();
  }
}

namespace {
std::locale& user_locale_slot() {
  static std::locale locale = locale_named("");
  return locale;
}
}  // namespace

const std::locale& user_locale() {
  return user_locale_slot();
}

void set_user_locale(const std::locale& locale) {
  user_locale_slot() = locale;
}

std::string format_whole_number(int64_t value, const std::locale& locale) {
  // The wide facet: its separator is one whole character, whatever its encoding.
  const auto& punct = std::use_facet<std::numpunct<wchar_t>>(locale);
  const std::string grouping = punct.grouping();
  const std::string separator = utf8(punct.thousands_sep());

  // Digits from the lowest, the magnitude taken without negating the smallest value.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string digits;
  do {
    digits += static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);

  // Group sizes from the lowest; the last one repeats; a size of 0 or CHAR_MAX ends grouping.
  std::string out;
  size_t group = 0, in_group = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int size = group < grouping.size() ? grouping[group]
                     : grouping.empty()      ? 0
                                             : grouping.back();
    if (size > 0 && size != CHAR_MAX && in_group == static_cast<size_t>(size)) {
      out.insert(0, separator);
      in_group = 0;
      if (group < grouping.size()) ++group;
    }
    out.insert(out.begin(), digits[i]);
    ++in_group;
  }
  if (value < 0) out.insert(out.begin(), '-');
  return out;
}

}  // namespace engine
