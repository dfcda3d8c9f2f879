// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ardelon::platform {

// Whether a clock shows hours 00 to 23 or 01 to 12.
enum class HourClock { TwentyFourHour, TwelveHour, Unknown };

// The clock of a strftime time format (a locale's T_FMT): 24-hour at the first
// %H, %k, %T or %R, 12-hour at the first %I, %l or %r, whichever comes first.
// glibc's flags, field widths and the E and O modifiers are allowed between
// the % and the letter ("%OH" counts as %H); "%%" is a literal percent sign.
// Unknown when the format names no hour.
HourClock HourClockOfTimeFormat(std::string_view timeFormat);

// The clock of the user's LC_TIME locale, named by the environment (LC_ALL,
// then LC_TIME, then LANG), read without touching the process's locale. A
// locale that is not installed counts as the "C" locale (24-hour), which is
// what every program falls back to then. Safe on any thread.
HourClock UserHourClock();

}  // namespace ardelon::platform
