// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <ctime>
#include <string>

#include "datetime/DateTimeText.h"
#include "datetime/OleDate.h"
#include "platform/system/LocalClock.h"
#include "platform/system/TimeLocale.h"
#include "tests/support/LocaleEnvironment.h"

namespace ardelon {
namespace {

using platform::HourClock;
using platform::HourClockOfTimeFormat;
using test::LocaleEnvironment;
using test::LocaleInstalled;

TEST(HourClockOfTimeFormat, FirstHourConversionDecides) {
    const struct {
        const char* format;
        HourClock expected;
    } cases[] = {
        {"%H:%M:%S", HourClock::TwentyFourHour},
        {"%T", HourClock::TwentyFourHour},
        {"%R", HourClock::TwentyFourHour},
        {"%k:%M", HourClock::TwentyFourHour},
        {"%r", HourClock::TwelveHour},
        {"%I:%M:%S %p", HourClock::TwelveHour},
        {"%p %l:%M", HourClock::TwelveHour},
        // Flags, widths and the E/O modifiers between % and the letter.
        {"%OH:%OM", HourClock::TwentyFourHour},
        {"%EH", HourClock::TwentyFourHour},
        {"%-I:%M", HourClock::TwelveHour},
        {"%_2H", HourClock::TwentyFourHour},
        {"%02l", HourClock::TwelveHour},
        // "%%" is a literal percent sign, so "%%H" names no hour.
        {"%%H %I", HourClock::TwelveHour},
        {"%%T", HourClock::Unknown},
        {"%I %H", HourClock::TwelveHour},
        {"%M:%S", HourClock::Unknown},
        {"H:I", HourClock::Unknown},
        {"%", HourClock::Unknown},
        {"%O", HourClock::Unknown},
        {"", HourClock::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(HourClockOfTimeFormat(c.format), c.expected);
    }
}

// The locale comes from the environment on every call, in the order LC_ALL,
// LC_TIME, LANG, and the query leaves the process's own locale alone. The
// process runs in the "C" locale (24-hour) here, so a query of the process
// locale instead of the environment gets the 12-hour cases wrong.
TEST(LocaleIs24Hour, ReadsTheEnvironmentsLocale) {
    for (const char* name : {"en_US.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8"}) {
        ASSERT_TRUE(LocaleInstalled(name));
    }
    ASSERT_FALSE(LocaleInstalled("xx_YY.UTF-8"));

    const std::string processLocale = setlocale(LC_ALL, nullptr);
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        int expected;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", 0},
        {nullptr, nullptr, "de_DE.UTF-8", 1},
        {nullptr, nullptr, "zh_CN.UTF-8", 1},
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", 0},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", 1},
        {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", 0},
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 1},
        {nullptr, nullptr, "C", 1},
        {nullptr, nullptr, nullptr, 1},
        // A locale that is not installed leaves the "C" locale, as for every
        // other program.
        {nullptr, nullptr, "xx_YY.UTF-8", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                        << " LC_TIME=" << (c.lcTime ? c.lcTime : "(unset)")
                                        << " LANG=" << (c.lang ? c.lang : "(unset)"));
        LocaleEnvironment environment(c.lcAll, c.lcTime, c.lang);
        EXPECT_EQ(LocaleIs24Hour(), c.expected);
    }
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale);
}

// The clock gives whole seconds of local time: a zone eight hours east of
// UTC without daylight saving tells local time from UTC.
TEST(LocalNowAsOleDate, WholeSecondsOfLocalTime) {
    test::TimeZoneEnvironment zone("XYZ-8");
    const std::time_t before = std::time(nullptr);
    const DateTimeValue now = platform::LocalNowAsOleDate();
    const std::time_t after = std::time(nullptr);

    const double seconds = (now - std::trunc(now)) * 86400.0;
    EXPECT_NEAR(seconds, std::round(seconds), 1e-4) << "not a whole second";

    const std::optional<CalendarTime> t = OleDateToCalendar(now);
    ASSERT_TRUE(t.has_value());
    bool matched = false;
    for (std::time_t s = before; s <= after && !matched; ++s) {
        std::tm local{};
        ASSERT_NE(localtime_r(&s, &local), nullptr);
        matched = local.tm_year + 1900 == t->year && local.tm_mon + 1 == t->month && local.tm_mday == t->day &&
                  local.tm_hour == t->hour && local.tm_min == t->minute && local.tm_sec == t->second;
    }
    EXPECT_TRUE(matched) << t->hour << ":" << t->minute << ":" << t->second;
}

}  // namespace
}  // namespace ardelon
