#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace engine {

// The locale of that name, "" for the one the environment names (LC_ALL, LC_NUMERIC, LANG);
// the "C" locale, with an error line, when no such locale is installed.
std::locale locale_named(const std::string& name);

// The user's locale, read from the environment once per run, unless set_user_locale chose
// another (a test's made-up grouping, or a platform that knows the device's setting better).
const std::locale& user_locale();
void set_user_locale(const std::locale& locale);

// A whole number grouped by the locale's thousands separator and grouping, no decimals
// (1,334 under a comma-grouping locale; 1334 under "C", which groups nothing).
std::string format_whole_number(int64_t value, const std::locale& locale = user_locale());

}  // namespace engine
