// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace ardelon::platform {

// The moment `secondsSince1970` as RFC 3339 writes it in UTC, to the second:
// "2024-02-29T23:59:07Z". Empty for a moment outside the years 0 to 9999.
std::string Rfc3339Utc(std::int64_t secondsSince1970);

// The current moment, in whole seconds since 1970.
std::int64_t SecondsNow();

}  // namespace ardelon::platform
