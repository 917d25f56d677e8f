#pragma once

#include <compare>
#include <cstdint>

namespace engine {

// A span of time in ticks of 100 nanoseconds.
struct TimeSpan {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  int64_t ticks = 0;

  static TimeSpan from_seconds(double s) { return {static_cast<int64_t>(s * kTicksPerSecond)}; }
  double total_seconds() const { return static_cast<double>(ticks) / kTicksPerSecond; }
  // The components of the span, as a countdown shows them.
  int days() const { return static_cast<int>(ticks / (kTicksPerSecond * 86400)); }
  int hours() const { return static_cast<int>(ticks / (kTicksPerSecond * 3600) % 24); }
  int minutes() const { return static_cast<int>(ticks / (kTicksPerSecond * 60) % 60); }
  int seconds() const { return static_cast<int>(ticks / kTicksPerSecond % 60); }
  auto operator<=>(const TimeSpan&) const = default;
};

// A local wall-clock date-time: ticks of 100 ns since 0001-01-01 00:00:00, proleptic Gregorian.
struct DateTime {
  int64_t ticks = 0;

  static DateTime from_civil(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
  struct Civil {
    int year, month, day, hour, minute, second;
    int64_t sub_second_ticks;
  };
  Civil civil() const;

  DateTime operator+(TimeSpan span) const { return {ticks + span.ticks}; }
  DateTime operator-(TimeSpan span) const { return {ticks - span.ticks}; }
  TimeSpan operator-(DateTime other) const { return {ticks - other.ticks}; }
  DateTime add_seconds(double s) const { return *this + TimeSpan::from_seconds(s); }
  auto operator<=>(const DateTime&) const = default;
};

// Where "now" comes from: the system's local time in the game, a settable one in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;
};

class SystemClock : public Clock {
 public:
  DateTime now() const override;
};

class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime start = DateTime::from_civil(2024, 1, 1)) : now_(start) {}
  DateTime now() const override { return now_; }
  void set(DateTime t) { now_ = t; }
  void advance(TimeSpan span) { now_ = now_ + span; }

 private:
  DateTime now_;
};

}  // namespace engine
