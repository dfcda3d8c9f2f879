// SPDX-License-Identifier: MIT
#include "datetime/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>

namespace ardelon {
namespace {

// An OLE date from a day number and a (possibly fractional) second of the day.
// Day numbers below come from `date -u` differences against 1899-12-30.
constexpr double At(double day, double secondOfDay) { return day + secondOfDay / 86400.0; }

constexpr double k3Jan2021 = 44199;
constexpr double k0905m07s = 9 * 3600 + 5 * 60 + 7;

struct CalendarCase {
    const char* what;
    double value;
    CalendarTime expected;
};

void ExpectCalendar(std::span<const CalendarCase> cases) {
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CalendarTime> t = OleDateToCalendar(c.value);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->year, c.expected.year);
        EXPECT_EQ(t->month, c.expected.month);
        EXPECT_EQ(t->day, c.expected.day);
        EXPECT_EQ(t->hour, c.expected.hour);
        EXPECT_EQ(t->minute, c.expected.minute);
        EXPECT_EQ(t->second, c.expected.second);
    }
}

TEST(OleDateToCalendar, ConvertsDaysAndTimeOfDay) {
    const CalendarCase cases[] = {
        {"the day itself", 0.0, {1899, 12, 30, 0, 0, 0}},
        {"noon of day zero", 0.5, {1899, 12, 30, 12, 0, 0}},
        {"evening of day zero", 0.75, {1899, 12, 30, 18, 0, 0}},
        {"day one", 1.0, {1899, 12, 31, 0, 0, 0}},
        {"3 January 2021 09:05:07", At(k3Jan2021, k0905m07s), {2021, 1, 3, 9, 5, 7}},
        {"leap day", At(43890, 3661), {2020, 2, 29, 1, 1, 1}},
        {"day after a leap day", 43891.0, {2020, 3, 1, 0, 0, 0}},
        {"1900 is no leap year", 61.0, {1900, 3, 1, 0, 0, 0}},
        {"the first day shown", -657434.0, {100, 1, 1, 0, 0, 0}},
        {"the last second shown", At(2958465, 86399), {9999, 12, 31, 23, 59, 59}},
    };
    ExpectCalendar(cases);
}

// Stored times are rarely exact in binary: 09:05:07 is stored as
// 44199.378553240740..., a hair on either side of the second. Cutting the
// fraction off instead of rounding shows 09:05:06, and a time a moment before
// midnight must carry into the next day, month and year.
TEST(OleDateToCalendar, RoundsToTheNearestSecondAndCarries) {
    const CalendarCase cases[] = {
        {"stored 09:05:07", 44199.378553240740, {2021, 1, 3, 9, 5, 7}},
        {"0.6 s before 09:05:07", At(k3Jan2021, k0905m07s - 0.6), {2021, 1, 3, 9, 5, 6}},
        {"0.4 s before 09:05:07", At(k3Jan2021, k0905m07s - 0.4), {2021, 1, 3, 9, 5, 7}},
        {"0.4 s after 09:05:07", At(k3Jan2021, k0905m07s + 0.4), {2021, 1, 3, 9, 5, 7}},
        {"one second before midnight", At(k3Jan2021, 86399), {2021, 1, 3, 23, 59, 59}},
        {"0.4 s before midnight", At(k3Jan2021, 86399.6), {2021, 1, 4, 0, 0, 0}},
        {"just before the new year", At(44196, 86399.7), {2021, 1, 1, 0, 0, 0}},
        {"just before 1 March 2020", At(43890, 86399.9), {2020, 3, 1, 0, 0, 0}},
        {"just after midnight", At(44200, 0.4), {2021, 1, 4, 0, 0, 0}},
        {"one second after midnight", At(44200, 1), {2021, 1, 4, 0, 0, 1}},
    };
    ExpectCalendar(cases);
}

// Before 30 December 1899 the integer part counts days backwards and the
// fraction is still the time of day: -1.25 is 06:00 on 29 December, not
// 18:00 on 28 December as floor() arithmetic would give.
TEST(OleDateToCalendar, NegativeValuesKeepTheFractionAsTimeOfDay) {
    const CalendarCase cases[] = {
        {"-0.25: day zero 06:00", -0.25, {1899, 12, 30, 6, 0, 0}},
        {"-0.5 and 0.5 are the same moment", -0.5, {1899, 12, 30, 12, 0, 0}},
        {"-1.0", -1.0, {1899, 12, 29, 0, 0, 0}},
        {"-1.25", -1.25, {1899, 12, 29, 6, 0, 0}},
        {"-1.75", -1.75, {1899, 12, 29, 18, 0, 0}},
        {"-2.0", -2.0, {1899, 12, 28, 0, 0, 0}},
        {"a moment before midnight of 29 December", -At(1, 86399.7), {1899, 12, 30, 0, 0, 0}},
        {"the first day shown, evening", -At(657434, 72000), {100, 1, 1, 20, 0, 0}},
    };
    ExpectCalendar(cases);
}

TEST(OleDateToCalendar, NothingOutsideTheYears100To9999) {
    const struct {
        const char* what;
        double value;
    } cases[] = {
        {"31 December 99", -657435.0},
        {"31 December 99, noon", -657435.5},
        {"1 January 10000", 2958466.0},
        {"a moment before 1 January 10000 rounds into it", At(2958465, 86399.8)},
        {"far past", -1.0e12},
        {"far future", 1.0e300},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"minus infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(OleDateToCalendar(c.value).has_value());
    }
}

}  // namespace
}  // namespace ardelon
