// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ardelon {

// `text` with A-Z turned into a-z and every other byte kept: host names,
// schemes and TRUE/FALSE flags compare without letter case.
std::string AsciiLowerCase(std::string_view text);

}  // namespace ardelon
