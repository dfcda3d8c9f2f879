// SPDX-License-Identifier: MIT
#include "web/HttpDate.h"

#include <array>
#include <cstdio>

namespace ardelon {
namespace {

// Exactly `count` digits at `text`'s start, taken off it.
std::optional<int> TakeDigits(std::string_view& text, size_t count) {
    // `text` is shortened only on success, so a failed call leaves it as it was. Only the digits 0
    // to 9 count; a sign or a blank makes it fail.
    if (text.size() < count) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool Take(std::string_view& text, std::string_view expected) {
    // Case matters here. On a mismatch `text` stays whole, which lets TakeMonth try one name after
    // another on the same position.
    if (text.substr(0, expected.size()) != expected) return false;
    text.remove_prefix(expected.size());
    return true;
}

// The month of its three-letter English name, 1 to 12, taken off `text`.
std::optional<int> TakeMonth(std::string_view& text) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (size_t m = 0; m < kMonths.size(); ++m) {
        if (Take(text, kMonths[m])) return static_cast<int>(m + 1);
    }
    return std::nullopt;
}

// "HH:MM:SS" as seconds of the day.
std::optional<int> TakeTime(std::string_view& text) {
    const auto hours = TakeDigits(text, 2);
    if (!hours || !Take(text, ":")) return std::nullopt;
    const auto minutes = TakeDigits(text, 2);
    if (!minutes || !Take(text, ":")) return std::nullopt;
    const auto seconds = TakeDigits(text, 2);
    // 60 is a leap second.
    if (!seconds || *hours > 23 || *minutes > 59 || *seconds > 60) return std::nullopt;
    // A leap second at 23:59:60 gives 82800 + 3540 + 60 = 86400, which Moment turns into midnight
    // of the next day.
    return *hours * 3600 + *minutes * 60 + *seconds;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysSince1970(int year, int month, int day) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    const int y = year - (month <= 2 ? 1 : 0);
    // An era is 400 years. Subtracting 399 makes the division round down for negative years:
    // January of year 0 has y = -1, which must fall in era -1 and not 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // March is month 0 and February month 11. (153 * m + 2) / 5 is the number of days before month
    // m: 31 for April (m = 1), 61 for May (m = 2).
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 years, and 719468 the days from March 1 of year 0 to
    // 1970-01-01. For that date era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

bool ValidDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month range is tested before kDays[month - 1] is read. The table allows 29 days in
    // February, and the last condition takes the 29th away again outside leap years.
    return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1] && (month != 2 || day <= 28 || leap);
}

std::optional<std::int64_t> Moment(int year, int month, int day, int secondOfDay) {
    if (!ValidDate(year, month, day)) return std::nullopt;
    return DaysSince1970(year, month, day) * 86400 + secondOfDay;
}

}  // namespace

// The day name and the separator after it choose one of the three forms; from then on a mismatch
// ends the parse instead of trying the next form. The name is not compared with the date, so a
// wrong weekday does not change the result.
std::optional<std::int64_t> ParseHttpDate(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<std::string_view, 7> kLongDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                                  "Friday", "Saturday", "Sunday"};
    std::string_view rest = text;

    // "Sun, 06 Nov 1994 08:49:37 GMT"
    for (std::string_view day : kDays) {
        // Starts over each time, because a failed attempt may already have taken something:
        // "Sunday, " loses its "Sun" before the ", " fails to match.
        rest = text;
        if (!Take(rest, day) || !Take(rest, ", ")) continue;
        const auto mday = TakeDigits(rest, 2);
        if (!mday || !Take(rest, " ")) return std::nullopt;
        const auto month = TakeMonth(rest);
        if (!month || !Take(rest, " ")) return std::nullopt;
        const auto year = TakeDigits(rest, 4);
        if (!year || !Take(rest, " ")) return std::nullopt;
        const auto time = TakeTime(rest);
        // Compares all that is left, so text after GMT is refused too.
        if (!time || rest != " GMT") return std::nullopt;
        return Moment(*year, *month, *mday, *time);
    }
    // "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year, 70 to 99 of the
    // 1900s and 00 to 69 of the 2000s.
    for (std::string_view day : kLongDays) {
        rest = text;
        if (!Take(rest, day) || !Take(rest, ", ")) continue;
        const auto mday = TakeDigits(rest, 2);
        if (!mday || !Take(rest, "-")) return std::nullopt;
        const auto month = TakeMonth(rest);
        if (!month || !Take(rest, "-")) return std::nullopt;
        const auto year = TakeDigits(rest, 2);
        if (!year || !Take(rest, " ")) return std::nullopt;
        const auto time = TakeTime(rest);
        if (!time || rest != " GMT") return std::nullopt;
        return Moment(*year < 70 ? 2000 + *year : 1900 + *year, *month, *mday, *time);
    }
    // "Sun Nov  6 08:49:37 1994": the day of the month padded with a space.
    for (std::string_view day : kDays) {
        rest = text;
        if (!Take(rest, day) || !Take(rest, " ")) continue;
        const auto month = TakeMonth(rest);
        if (!month || !Take(rest, " ")) return std::nullopt;
        (void)Take(rest, " ");
        // The padding space is already gone, so a blank in second place means a one-digit day: "6
        // 08:49:37" takes one digit, "16 08:49:37" two. The size test keeps rest[1] inside the
        // text.
        const auto mday = TakeDigits(rest, rest.size() > 1 && rest[1] == ' ' ? 1 : 2);
        if (!mday || !Take(rest, " ")) return std::nullopt;
        const auto time = TakeTime(rest);
        if (!time || !Take(rest, " ")) return std::nullopt;
        const auto year = TakeDigits(rest, 4);
        if (!year || !rest.empty()) return std::nullopt;
        return Moment(*year, *month, *mday, *time);
    }
    return std::nullopt;
}

std::string FormatHttpDate(std::int64_t secondsSince1970) {
    static constexpr std::array<std::string_view, 7> kDaysFromThursday = {"Thu", "Fri", "Sat", "Sun",
                                                                          "Mon", "Tue", "Wed"};
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Days and seconds of the day, rounding toward the past for times before 1970.
    std::int64_t days = secondsSince1970 / 86400;
    std::int64_t second = secondsSince1970 % 86400;
    // Division rounds toward zero in C++, so -1 gives day 0 and second -1; this turns it into day
    // -1 and second 86399, which is 1969-12-31 23:59:59.
    if (second < 0) {
        second += 86400;
        --days;
    }
    // The remainder of a negative day count is negative too; adding 7 makes it a valid index. Day
    // -1 gives 6, "Wed".
    const std::int64_t weekday = ((days % 7) + 7) % 7;  // 1970-01-01 was a Thursday
    // The civil date of a day count (the inverse of DaysSince1970).
    const std::int64_t z = days + 719468;
    // Subtracting 146096 makes the division round down for days before year 0's March 1.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives (146096 - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Undoes the month formula of DaysSince1970, again with March as 0: day 30 gives 152 / 153 =
    // 0, still March, and day 31 gives 157 / 153 = 1, April.
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so they get the 1 back.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // A four-digit year makes 29 characters and the closing zero. The longest year a 64-bit time
    // can give, 12 digits and a sign, still fits.
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02d:%02d:%02d GMT",
                  std::string(kDaysFromThursday[static_cast<size_t>(weekday)]).c_str(), static_cast<int>(day),
                  std::string(kMonths[static_cast<size_t>(month - 1)]).c_str(), static_cast<long long>(year),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

}  // namespace ardelon
