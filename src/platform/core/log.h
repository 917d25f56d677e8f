#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The game's log: information and error lines only. Lines go to stderr and to any capture
// (tests read what was logged). A line is one line whatever it quotes: control characters are
// written escaped (a newline as \n, ESC as \u001b) and bytes that are not UTF-8 as \xNN, so a
// name or key from outside can neither forge a line of its own nor steer the terminal.
class Log {
 public:
  enum class Level { Info, Error };
  struct Line {
    Level level;
    std::string text;
  };

  static void info(std::string_view text);
  static void error(std::string_view text);
  // The text as a line shows it.
  static std::string escape(std::string_view text);

  // Starts keeping every line in memory (and, with quiet, stops printing them).
  static void capture(bool quiet = true);
  static void stop_capture();
  static const std::vector<Line>& captured();
  static void clear_captured();
  // Number of captured lines of that level containing the fragment.
  static int count(Level level, std::string_view fragment);
};

}  // namespace engine
