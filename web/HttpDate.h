// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardelon {

// HTTP dates (RFC 9110 section 5.6.7), as in Retry-After, Last-Modified and
// If-Range. Pure functions.

// "Sun, 06 Nov 1994 08:49:37 GMT", and the obsolete "Sunday, 06-Nov-94
// 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994", as seconds since 1970, UTC;
// nothing for any other text.
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

// Seconds since 1970, UTC, in the preferred form "Sun, 06 Nov 1994 08:49:37 GMT".
std::string FormatHttpDate(std::int64_t secondsSince1970);

}  // namespace ardelon
