#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"
#include "profile/coins_text.h"

// The daily free-coins panel: a countdown to the next reward, then a claim that counts the
// balance up by 100 and starts the next wait. The time of the last claim is stored under
// "LastRewardTime", so the wait runs on while the game is closed.
//
// The stored time is trusted only so far: a text that does not read as a date-time makes the
// reward ready (the claim then stores a sound time), and a time after the clock's now (the
// clock was set back) is moved to now, so the wait is never longer than one interval.
class FreeCoins : public engine::Component {
 public:
  static constexpr std::string_view PrefName = "LastRewardTime";
  static constexpr std::string_view NextMessage = "Next Daily\nReward in";
  static constexpr std::string_view ReadyMessage = "REWARD READY";
  static constexpr std::string_view ReadyTime = "GET COINS";
  static constexpr engine::Color CountdownColor{1, 0, 0, 1};
  static constexpr int RewardCoins = 100;
  // The wait between two claims of the daily reward.
  static constexpr int DailyRewardHours = 24;

  engine::Ref<engine::RichText> timeTMP;     // the countdown, or "GET COINS"
  engine::Ref<engine::RichText> messageTMP;  // what the countdown is for
  engine::Ref<engine::Image> buttonImage;    // the claim button, coloured by state
  engine::Color enableColor{0, 1, 0, 1};     // the claim button when the reward is ready
  engine::Ref<CoinsText> coinsText;          // refreshed during the count-up
  engine::Ref<engine::GameObject> rewardPanel;
  int rewardHours = 0;
  int rewardMinutes = 0;
  int rewardSeconds = 10;

  // The claim: ignored while the wait runs.
  void GetCoins();
  // Hides the count-up panel.
  void Close();

  // The local time of the last claim; nothing while none is stored, and nothing (with an error
  // line) when the stored text is not a date-time.
  static std::optional<engine::DateTime> LastRewardTime();
  // Stores the time, to the second, and flushes.
  static void LastRewardTime(engine::DateTime time);

  // The one text form of the stored time, written and read the same on every device whatever
  // its language: "yyyy-MM-dd HH:mm:ss" (ISO 8601 with a space; local time, no zone).
  static std::string FormatTime(engine::DateTime time);
  static std::optional<engine::DateTime> ParseTime(std::string_view text);
  // The countdown: whole seconds as hh:mm:ss, after the days and a point from one day on
  // (1.02:03:04).
  static std::string FormatCountdown(engine::TimeSpan remaining);

  void on_start() override;
  void on_enable() override;
  const engine::MethodTable* schedulable_methods() const override;

 private:
  engine::TimeSpan Interval() const;
  // Time left until the reward; negative once it is ready. Mends a stored time it cannot use.
  engine::TimeSpan Remaining();
  void Tick();
  void Animate();
  // One step of the count-up: adds the coins counted since the step before.
  void SetCoins(int added);
  // Development command, schedulable by name: forgets the last claim.
  void ClearPref();

  bool ticking_ = false;
};
