// SPDX-License-Identifier: MIT
#include "common/AsciiCase.h"

#include <algorithm>

namespace ardelon {

// Folds a copy of the input in place by fixed byte ranges, so the locale has no effect.
std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

}  // namespace ardelon
