#include "platform/core/log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
  bool capturing = false;
  bool quiet = false;
  std::vector<Log::Line> lines;
};

LogState& state() {
  static LogState s;
  return s;
}

void write(Log::Level level, std::string_view text) {
  LogState& s = state();
  if (s.capturing) s.lines.push_back({level, std::string(text)});
  if (!s.quiet) {
    std::fprintf(stderr, "%s %.*s\n", level == Log::Level::Error ? "[error]" : "[info]",
                 static_cast<int>(text.size()), text.data());
  }
}

}  // namespace

void Log::info(std::string_view text) {
  write(Level::Info, text);
}
void Log::error(std::string_view text) {
  write(Level::Error, text);
}

void Log::capture(bool quiet) {
  state().capturing = true;
  state().quiet = quiet;
}

void Log::stop_capture() {
  state().capturing = false;
  state().quiet = false;
  state().lines.clear();
}

const std::vector<Log::Line>& Log::captured() {
  return state().lines;
}
void Log::clear_captured() {
  state().lines.clear();
}

int Log::count(Level level, std::string_view fragment) {
  int n = 0;
  for (const Line& line : state().lines)
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
