#pragma once

#include <charconv>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

// Reading a program's command line: a walk over its arguments, where an option that takes a
// value reads the argument after it, and a strict reader of numbers in a range. Header-only,
// so that programs outside the engine (the score service) share it without linking the engine.
namespace engine {

class CommandLine {
 public:
  // argv[0], the program, is skipped.
  CommandLine(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // Moves to the next argument; false once they are all read.
  bool next() {
    if (index_ + 1 >= argc_) {
      index_ = argc_;
      return false;
    }
    ++index_;
    return true;
  }
  // The argument next() moved to.
  std::string_view current() const {
    return index_ > 0 && index_ < argc_ ? std::string_view(argv_[index_]) : std::string_view();
  }
  // Takes the argument after the current one as the current option's value; none (and
  // nothing taken) when the current argument is the last.
  std::optional<std::string_view> value() {
    if (index_ + 1 >= argc_) return std::nullopt;
    return std::string_view(argv_[++index_]);
  }

 private:
  int argc_;
  const char* const* argv_;
  int index_ = 0;
};

// The whole of `text` read as a number from `low` to `high`: no sign but a leading '-' for
// signed types, no spaces, nothing after it, no "nan" or "inf". Leaves `out` alone and returns
// false otherwise.
template <class T>
bool parse_number(std::string_view text, T low, T high, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  T value{};
  if constexpr (std::is_floating_point_v<T>) {
    // The web build's standard library reads no floating-point number with from_chars: a
    // stream in the "C" locale reads the same text ("nan", "inf" and overflow fail there).
    // Plain decimal text only (the web build's stream would read hexadecimal too).
    if (text.empty() || text.front() == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
      return false;
    std::istringstream in{std::string(text)};
    in.imbue(std::locale::classic());
    in >> std::noskipws >> value;
    if (in.fail() || in.peek() != std::char_traits<char>::eof()) return false;
  } else {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return false;
  }
  // Written so that a NaN, which compares false with everything, is refused too.
  if (!(value >= low && value <= high)) return false;
  out = value;
  return true;
}

}  // namespace engine
