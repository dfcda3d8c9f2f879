// SPDX-License-Identifier: MIT
#include "platform/system/TimeLocale.h"

#include <langinfo.h>
#include <locale.h>

#include <string>

namespace ardelon::platform {
namespace {

bool IsStrftimeFlag(char c) { return c == '_' || c == '-' || c == '0' || c == '^' || c == '#'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

HourClock HourClockOfTimeFormat(std::string_view timeFormat) {
    const size_t size = timeFormat.size();
    for (size_t i = 0; i < size; ++i) {
        if (timeFormat[i] != '%') continue;
        size_t j = i + 1;
        while (j < size && IsStrftimeFlag(timeFormat[j])) ++j;
        while (j < size && IsDigit(timeFormat[j])) ++j;
        while (j < size && (timeFormat[j] == 'E' || timeFormat[j] == 'O')) ++j;
        if (j >= size) break;
        switch (timeFormat[j]) {
            case 'H':
            case 'k':
            case 'T':
            case 'R':
                return HourClock::TwentyFourHour;
            case 'I':
            case 'l':
            case 'r':
                return HourClock::TwelveHour;
            default:
                break;
        }
        i = j;  // past the conversion, so the second % of "%%" starts nothing
    }
    return HourClock::Unknown;
}

HourClock UserHourClock() {
    // "" takes the locale name from the environment as setlocale does, but
    // newlocale builds a private locale object: the process locale and other
    // threads are left alone.
    locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) locale = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return HourClock::Unknown;
    const std::string timeFormat = nl_langinfo_l(T_FMT, locale);
    freelocale(locale);
    return HourClockOfTimeFormat(timeFormat);
}

}  // namespace ardelon::platform
