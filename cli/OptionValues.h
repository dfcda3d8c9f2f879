// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardelon {

// A whole decimal number from `min` to `max` (digits only), or nothing.
std::optional<int> WholeNumberIn(std::string_view text, int min, int max);

// A size as curl and wget take it: digits, then K, M or G (either case) for
// KiB, MiB or GiB; at least one byte.
std::optional<std::uint64_t> ParseSize(std::string_view text);

// Seconds as digits with an optional fraction ("2", "0.5"), zero or more, up
// to a year; nothing for anything else.
std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text);

// A proxy as --proxy takes it: "host:port", "host" (port 80) or the same after
// "http://", with or without a final "/"; gives "host[:port]", nothing for
// any other text (another scheme, a path, credentials, blanks).
std::optional<std::string> ParseProxy(std::string_view text);

}  // namespace ardelon
