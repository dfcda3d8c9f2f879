// SPDX-License-Identifier: MIT
#include "platform/system/LocalClock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace ardelon::platform {
namespace {

// The OLE day number of 1 January 1970, the origin of std::chrono::sys_days.
constexpr int kOleDayOfUnixEpoch = 25569;

}  // namespace

DateTimeValue LocalNowAsOleDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        return std::numeric_limits<DateTimeValue>::quiet_NaN();
    }

    using namespace std::chrono;
    const sys_days date{year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                        day{static_cast<unsigned>(local.tm_mday)}};
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    const int second = local.tm_sec < 59 ? local.tm_sec : 59;
    const int secondOfDay = local.tm_hour * 3600 + local.tm_min * 60 + second;
    return static_cast<DateTimeValue>(date.time_since_epoch().count() + kOleDayOfUnixEpoch) + secondOfDay / 86400.0;
}

}  // namespace ardelon::platform
