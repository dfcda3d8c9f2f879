// SPDX-License-Identifier: MIT
#include "platform/text/WideBytes.h"

#include <algorithm>
#include <cstring>

#include "platform/text/CodePage.h"

namespace ardelon::platform {

// Converts between byte sets holding UTF-16 low byte first, UTF-16 units and code page 936 text.
// TextToWide and WideToText each join one of the two unit helpers to the code page converter, so
// byte order is handled in the helpers alone.
std::u16string UnitsOfWide(const ByteSet& wide, std::size_t limit, bool stopAtZero) {
    std::u16string units;
    units.reserve(std::min(limit, wide.size() / 2));
    for (std::size_t i = 0; i + 1 < wide.size() && units.size() < limit; i += 2) {
        // Bytes 2D 4E give the unit 0x4E2D.
        auto unit = static_cast<char16_t>(wide[i] | (wide[i + 1] << 8));
        if (unit == 0 && stopAtZero) break;
        units.push_back(unit);
    }
    return units;
}

ByteSet WideOfUnits(std::u16string_view units, bool terminator) {
    ByteSet wide;
    wide.reserve(units.size() * 2 + 2);
    for (char16_t unit : units) {
        wide.push_back(static_cast<unsigned char>(unit & 0xFF));
        wide.push_back(static_cast<unsigned char>(unit >> 8));
    }
    if (terminator) wide.insert(wide.end(), {0, 0});
    return wide;
}

ByteSet TextToWide(const Text& text, std::optional<bool> noTerminator) {
    // A text ends at its first zero byte, as a zero-terminated string does.
    std::string_view bytes(text.c_str(), std::strlen(text.c_str()));
    // Returns early because WideOfUnits would turn no units into a lone terminator of two zero
    // bytes.
    if (bytes.empty()) return ByteSet();
    std::u16string units = Cp936ToUtf16(bytes);
    if (units.empty()) return ByteSet();
    return WideOfUnits(units, !noTerminator.value_or(false));
}

// The default arguments apply: no limit, and a stop at the first zero unit.
Text WideToText(const ByteSet& wide) { return Utf16ToCp936(UnitsOfWide(wide)); }

}  // namespace ardelon::platform
