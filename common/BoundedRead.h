// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace ardelon {

enum class ReadOutcome { Read, TooLarge, Failed };

// Everything `in` holds, into `text`, as long as that is at most `maxBytes`
// bytes: a file the user names may still be endless (/dev/zero) or huge.
// TooLarge stops after the first byte beyond the bound; Failed is a read error.
ReadOutcome ReadAtMost(std::istream& in, std::size_t maxBytes, std::string& text);

}  // namespace ardelon
