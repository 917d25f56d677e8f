/*
 * Converts between calendar fields and a single count of 100 ns ticks since 0001-01-01, and reads
 * the system's local time into that count. from_civil turns a date into a day number and adds the
 * time of day; civil undoes this with a floor split. The two day helpers are inverses, so a change
 * to one needs the matching change in the other. Both count years from 1 March, which puts the
 * leap day last.
 */
#include "platform/core/clock.h"

#include <chrono>
#include <ctime>

namespace engine {
namespace {

constexpr int64_t kTicksPerDay = TimeSpan::kTicksPerSecond * 86400;

// Days from 0001-01-01 to the given date (Howard Hinnant's civil-days algorithm, shifted).
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // January and February belong to the previous March-based year: 2024-01-01 becomes year 2023
  // with doy 306, and the result is day 738885.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days_since_1970 = era * 146097 + static_cast<int64_t>(doe) - 719468;
  return days_since_1970 + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

void civil_from_days(int64_t days_since_0001, int& year, int& month, int& day) {
  int64_t z = days_since_0001 - 719162 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index from March: 0 to 9 are March to December, 10 and 11 are January and February of
  // the next calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

}  // namespace

DateTime DateTime::from_civil(int year, int month, int day, int hour, int minute, int second) {
  int64_t days = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  return {days * kTicksPerDay + seconds * TimeSpan::kTicksPerSecond};
}

DateTime::Civil DateTime::civil() const {
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  // Division truncates toward zero, so ticks before year 1 can leave a negative rest; -1 tick
  // becomes day -1 at 23:59:59 plus 9999999 ticks.
  if (rest < 0) {
    rest += kTicksPerDay;
    --days;
  }
  Civil c{};
  civil_from_days(days, c.year, c.month, c.day);
  int64_t seconds = rest / TimeSpan::kTicksPerSecond;
  c.hour = static_cast<int>(seconds / 3600);
  c.minute = static_cast<int>(seconds / 60 % 60);
  c.second = static_cast<int>(seconds % 60);
  c.sub_second_ticks = rest % TimeSpan::kTicksPerSecond;
  return c;
}

DateTime SystemClock::now() const {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The local fields hold whole seconds, so the fraction comes from the clock reading itself:
  // 123456789 ns become 1234567 ticks.
  auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
  DateTime base = DateTime::from_civil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                       local.tm_hour, local.tm_min, local.tm_sec);
  return {base.ticks + sub.count() / 100};
}

}  // namespace engine
