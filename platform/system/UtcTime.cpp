// SPDX-License-Identifier: MIT
#include "platform/system/UtcTime.h"

#include <cstdio>
#include <ctime>

namespace ardelon::platform {

std::string Rfc3339Utc(std::int64_t secondsSince1970) {
    const std::time_t moment = static_cast<std::time_t>(secondsSince1970);
    std::tm parts{};
    if (!::gmtime_r(&moment, &parts) || parts.tm_year < -1900 || parts.tm_year > 9999 - 1900) return std::string();
    // Four digits for the year also before 1000, which strftime's %Y leaves out.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::int64_t SecondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace ardelon::platform
