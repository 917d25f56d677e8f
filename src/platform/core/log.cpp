/*
 * Every line passes through one write function, which escapes the raw text once and hands the same
 * result to the capture list and to stderr. Escaping walks the bytes, copies printable ASCII and
 * well-formed UTF-8, and turns the rest into visible escapes. Capture flags and kept lines live in
 * one process-wide state without locking.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace engine {
namespace {

struct LogState {
  bool capturing = false;
  bool quiet = false;
  std::vector<Log::Line> lines;
};

// Built on first use, so logging also works from the constructors of other static objects.
LogState& state() {
  static LogState s;
  return s;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when it is not one.
size_t utf8_length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size test comes first, so a truncated sequence never reads past the end. The narrowed
  // second-byte range rejects overlong forms: E0 80 80 fails because 80 is below A0.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

void append_hex(std::string& out, const char* prefix, unsigned value, int digits) {
  static const char* hex = "0123456789abcdef";
  out += prefix;
  // Highest digit first: 0x1b with 4 digits uses shifts 12, 8, 4, 0 and gives 001b.
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

void write(Log::Level level, std::string_view raw) {
  LogState& s = state();
  const std::string text = Log::escape(raw);
  if (s.capturing) s.lines.push_back({level, text});
  if (!s.quiet) {
    std::fprintf(stderr, "%s %.*s\n", level == Log::Level::Error ? "[error]" : "[info]",
                 static_cast<int>(text.size()), text.data());
  }
}

}  // namespace

std::string Log::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        ++i;
        continue;
      case '\r':
        out += "\\r";
        ++i;
        continue;
      case '\t':
        out += "\\t";
        ++i;
        continue;
      default:
        break;
    }
    if (c < 0x80) {  // the other C0 controls and DEL
      append_hex(out, "\\u", c, 4);
      ++i;
      continue;
    }
    const size_t length = utf8_length(text.substr(i));
    if (length == 0) {  // not UTF-8: the byte as it is, in hex
      append_hex(out, "\\x", c, 2);
      // Skips one byte only, so a valid character right after a bad byte is still recognised.
      ++i;
      continue;
    }
    // C1 controls (U+0080 to U+009F) steer terminals as the C0 ones do.
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      append_hex(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

void Log::info(std::string_view text) {
  write(Level::Info, text);
}
void Log::error(std::string_view text) {
  write(Level::Error, text);
}

// Lines captured earlier are kept; calling again only changes quiet.
void Log::capture(bool quiet) {
  state().capturing = true;
  state().quiet = quiet;
}

void Log::stop_capture() {
  state().capturing = false;
  state().quiet = false;
  state().lines.clear();
}

// Refers to the live list, so later logging or clearing changes what the caller sees.
const std::vector<Log::Line>& Log::captured() {
  return state().lines;
}
void Log::clear_captured() {
  state().lines.clear();
}

// Matches against the escaped text, so search for a newline as \n spelled out. An empty fragment
// counts every line of the level.
int Log::count(Level level, std::string_view fragment) {
  int n = 0;
  for (const Line& line : state().lines)
    if (line.level == level && line.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
