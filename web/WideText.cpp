// SPDX-License-Identifier: MIT
#include "web/WideText.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

namespace ardelon {

ByteSet TextToWide(const Text& text, std::optional<bool> noTerminator) {
    // A text ends at its first zero byte, as a zero-terminated string does.
    std::string_view bytes(text.c_str(), std::strlen(text.c_str()));
    if (bytes.empty()) return ByteSet();
    std::u16string units = platform::Cp936ToUtf16(bytes);
    if (units.empty()) return ByteSet();

    const bool terminate = !noTerminator.value_or(false);
    ByteSet wide((units.size() + (terminate ? 1 : 0)) * 2, 0);
    for (size_t i = 0; i < units.size(); ++i) {
        wide[2 * i] = static_cast<unsigned char>(units[i] & 0xFF);
        wide[2 * i + 1] = static_cast<unsigned char>(units[i] >> 8);
    }
    return wide;
}

Text WideToText(const ByteSet& wide) {
    // Units up to the first zero unit; an odd last byte is part of none.
    const size_t available = wide.size() / 2;
    std::u16string units;
    units.reserve(available);
    for (size_t i = 0; i < available; ++i) {
        char16_t unit = static_cast<char16_t>(wide[2 * i] | (wide[2 * i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    return platform::Utf16ToCp936(units);
}

}  // namespace ardelon
