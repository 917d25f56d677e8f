#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/component.h"

// The daily free-coins panel. It remembers the time of the last claim under "LastRewardTime".
class FreeCoins : public engine::Component {
 public:
  static constexpr std::string_view PrefName = "LastRewardTime";

  // The local time of the last claim; nothing while none is stored, and nothing (with an error
  // line) when the stored text is not a date-time.
  static std::optional<engine::DateTime> LastRewardTime();
  // Stores the time, to the second, and flushes.
  static void LastRewardTime(engine::DateTime time);

  // The one text form of the stored time, written and read the same on every device whatever
  // its language: "yyyy-MM-dd HH:mm:ss" (ISO 8601 with a space; local time, no zone).
  static std::string FormatTime(engine::DateTime time);
  static std::optional<engine::DateTime> ParseTime(std::string_view text);
};
