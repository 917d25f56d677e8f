/*
 * Copies the pattern in one pass, replacing placeholders as it meets them; inserted text is not
 * scanned again.
 */
#include "flow/text_format.h"

#include <cctype>

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size();) {
    if (pattern[i] == '{') {
      size_t j = i + 1;
      size_t index = 0;
      // At most nine digits are read, so index cannot overflow; a tenth digit is not a closing
      // brace, and the text stays as written.
      while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) &&
             j - i <= 9)
        index = index * 10 + static_cast<size_t>(pattern[j++] - '0');
      if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
        out += *(args.begin() + index);
        i = j + 1;
        continue;
      }
    }
    out += pattern[i++];
  }
  return out;
}
