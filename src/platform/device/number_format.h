#pragma once

#include <cstdint>
#include <locale>
#include <string>

namespace engine {

// The locale of that name, "" for the one the environment names (LC_ALL, LC_NUMERIC, LANG);
// the "C" locale, with an error line, when no such locale is installed.
std::locale locale_named(const std::string& name);

// The user's locale, read from the environment once per run.
const std::locale& user_locale();

// A whole number grouped by the locale's thousands separator and grouping, no decimals
// (1,334 under a comma-grouping locale; 1334 under "C", which groups nothing).
std::string format_whole_number(int64_t value, const std::locale& locale = user_locale());

}  // namespace engine
