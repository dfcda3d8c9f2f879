// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/Types.h"

namespace ardelon {

// A calendar date and time of day, rounded to the whole second.
struct CalendarTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;
};

// The calendar date and time of an OLE Automation date (days since
// 30 December 1899 00:00, proleptic Gregorian calendar). The integer part,
// truncated toward zero, counts the days; the fraction, taken in absolute
// value, is the time of day, so -1.25 is 29 December 1899 06:00. The time is
// rounded to the nearest second, carrying into the next day. Empty when the
// value is not a number or the date falls outside the years 100 to 9999.
std::optional<CalendarTime> OleDateToCalendar(DateTimeValue value);

}  // namespace ardelon
