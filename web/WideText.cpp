// SPDX-License-Identifier: MIT
#include "web/WideText.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/CodePage.h"
#include "platform/text/WideBytes.h"

namespace ardelon {

ByteSet TextToWide(const Text& text, std::optional<bool> noTerminator) {
    // A text ends at its first zero byte, as a zero-terminated string does.
    std::string_view bytes(text.c_str(), std::strlen(text.c_str()));
    if (bytes.empty()) return ByteSet();
    std::u16string units = platform::Cp936ToUtf16(bytes);
    if (units.empty()) return ByteSet();
    return platform::WideOfUnits(units, !noTerminator.value_or(false));
}

Text WideToText(const ByteSet& wide) { return platform::Utf16ToCp936(platform::UnitsOfWide(wide)); }

}  // namespace ardelon
