#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Fills "{0}", "{1}", ... in pattern with the arguments of that position. A placeholder without
// an argument, and any other brace, is kept as written.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

inline std::string FormatText(std::string_view pattern, int value) {
  const std::string text = std::to_string(value);
  return FormatText(pattern, {text});
}
