// SPDX-License-Identifier: MIT
#include "datetime/OleDate.h"

#include <chrono>
#include <cmath>

namespace ardelon {
namespace {

constexpr long long kSecondsPerDay = 24 * 60 * 60;

// The OLE day number of 1 January 1970, the origin of std::chrono::sys_days.
constexpr long long kOleDayOfUnixEpoch = 25569;

// Well outside the years 100 to 9999 (OLE days -657434 to 2958465), and small
// enough that the day count converts to an integer safely.
constexpr double kLowestConsidered = -1.0e6;
constexpr double kHighestConsidered = 4.0e6;

}  // namespace

std::optional<CalendarTime> OleDateToCalendar(DateTimeValue value) {
    if (!std::isfinite(value) || value < kLowestConsidered || value > kHighestConsidered) return std::nullopt;

    // Subtracting the truncated day count is exact for doubles of this size.
    const double wholeDays = std::trunc(value);
    const double timeOfDay = std::fabs(value - wholeDays);
    long long day = static_cast<long long>(wholeDays);
    long long seconds = std::llround(timeOfDay * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        // 23:59:59.5 and later round to midnight of the following calendar day.
        seconds -= kSecondsPerDay;
        ++day;
    }

    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day - kOleDayOfUnixEpoch}}};
    const int year = static_cast<int>(date.year());
    if (year < 100 || year > 9999) return std::nullopt;

    CalendarTime result;
    result.year = year;
    result.month = static_cast<int>(static_cast<unsigned>(date.month()));
    result.day = static_cast<int>(static_cast<unsigned>(date.day()));
    result.hour = static_cast<int>(seconds / 3600);
    result.minute = static_cast<int>(seconds / 60 % 60);
    result.second = static_cast<int>(seconds % 60);
    return result;
}

}  // namespace ardelon
