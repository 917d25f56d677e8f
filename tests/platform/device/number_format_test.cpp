/*
 * Checks how engine::format_whole_number groups digits and what engine::locale_named returns for
 * an unknown name. Hand-made locales fix the grouping rules whatever the machine has installed; a
 * last test repeats the check with the system's own locales, where they exist.
 */
#include "platform/device/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <locale>
#include <string>

#include "platform/core/log.h"

namespace {

// Grouping rules of a culture, without needing it installed.
class Punctuation : public std::numpunct<wchar_t> {
 public:
  Punctuation(wchar_t separator, std::string grouping)
      : separator_(separator), grouping_(std::move(grouping)) {}

 protected:
  wchar_t do_thousands_sep() const override { return separator_; }
  // Each byte is a group's size, counted from the right, and the last one repeats: "\3\2" splits
  // 12345678 into 678, 45, 23 and 1.
  std::string do_grouping() const override { return grouping_; }

 private:
  wchar_t separator_;
  std::string grouping_;
};

std::locale Culture(wchar_t separator, std::string grouping = "\3") {
  // The locale takes over the facet and deletes it with its last user, so nothing here frees it.
  return std::locale(std::locale::classic(), new Punctuation(separator, std::move(grouping)));
}

TEST(NumberFormat, GroupsWholeNumbersByTheLocalesRules) {
  struct Case {
    std::locale locale;
    // Wide enough for LLONG_MIN, whose magnitude does not fit the type, so a formatter cannot
    // simply negate the value.
    long long value;
    const char* text;
  };
  const Case cases[] = {
      {Culture(L','), 1334, "1,334"},
      {Culture(L','), 999, "999"},
      {Culture(L','), 0, "0"},
      {Culture(L','), 1234567, "1,234,567"},
      {Culture(L','), -1234567, "-1,234,567"},
      {Culture(L','), INT_MIN, "-2,147,483,648"},
      {Culture(L','), LLONG_MIN, "-9,223,372,036,854,775,808"},
      {Culture(L'.'), 2147483647, "2.147.483.647"},
      {Culture(L'\u202f'), 12345, "12\u202f345"},  // a narrow no-break space, as UTF-8
      {Culture(L',', "\3\2"), 12345678, "1,23,45,678"},
      {Culture(L',', ""), 12345678, "12345678"},
      {std::locale::classic(), 1334, "1334"},  // "C" groups nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::format_whole_number(c.value, c.locale), c.text) << c.value;
}

TEST(NumberFormat, ALocaleThatIsNotInstalledFallsBackToC) {
  engine::Log::capture();
  const std::locale fallback = engine::locale_named("xx_NOWHERE.UTF-8");
  EXPECT_EQ(fallback, std::locale::classic());
  EXPECT_EQ(engine::format_whole_number(1334, fallback), "1334");
  EXPECT_EQ(engine::Log::count(engine::Log::Level::Error, "xx_NOWHERE.UTF-8"), 1);

  // The same for the environment's choice.
  const char* was = std::getenv("LC_ALL");
  // Copied because setenv may overwrite the storage getenv pointed to; afterwards the pointer is
  // only tested for null, to tell an unset variable from an empty one.
  const std::string saved = was ? was : "";
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(engine::locale_named(""), std::locale::classic());
  if (was)
    setenv("LC_ALL", saved.c_str(), 1);
  else
    unsetenv("LC_ALL");
  engine::Log::stop_capture();
}

TEST(NumberFormat, AnInstalledLocaleGroupsItsOwnWay) {
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"C.UTF-8", "1234567"}, Case{"en_US.UTF-8", "1,234,567"},
                        Case{"de_DE.UTF-8", "1.234.567"}}) {
    std::locale locale;
    try {
      // The constructor throws runtime_error for a name the system lacks, so that case is skipped
      // rather than failed.
      locale = std::locale(c.name);
    } catch (const std::runtime_error&) {
      continue;  // not installed on this machine
    }
    EXPECT_EQ(engine::format_whole_number(1234567, locale), c.text) << c.name;
  }
}

}  // namespace
