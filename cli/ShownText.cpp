// SPDX-License-Identifier: MIT
#include "cli/ShownText.h"

#include <algorithm>
#include <cstdio>

#include "platform/http/Url.h"
#include "platform/text/CodePage.h"

namespace ardelon {

// Turns outside text into what a terminal may show. One pass escapes control characters in UTF-8;
// the helpers for program text and for addresses first convert or strip their input, then use that
// same pass. The log converter works on encoding and line ends alone.
std::string ShownText(std::string_view utf8) {
    // Most texts hold nothing to escape: they are shown as they are.
    if (std::none_of(utf8.begin(), utf8.end(), [](char byte) {
            const auto c = static_cast<unsigned char>(byte);
            return c < 0x20 || c == 0x7F || c == 0xC2;
        })) {
        return std::string(utf8);
    }
    std::string shown;
    shown.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        // C1 controls arrive in UTF-8 as C2 80 .. C2 9F.
        if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
            // Stepping past the lead byte makes one escape of the pair: C2 9B becomes \x9B. For C2
            // A9 the mask gives A0, not 80, so both bytes are copied unchanged.
            c = static_cast<unsigned char>(utf8[++i]);
        } else if (c >= 0x20 && c != 0x7F) {
            shown += utf8[i];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += escaped;
    }
    return shown;
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
}

std::string ShownProgramText(const Text& gbk) { return ShownText(platform::Cp936ToUtf8(gbk)); }

std::string ShownAddress(std::string_view utf8) { return ShownText(platform::WithoutCredentials(utf8)); }

std::string ForTerminal(std::string_view logText) {
    std::string utf8 = platform::Cp936ToUtf8(logText);
    std::string lines;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Only a CR directly before LF is dropped; a lone one stays.
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        lines += utf8[i];
    }
    if (!lines.empty() && lines.back() != '\n') lines += '\n';
    return lines;
}

}  // namespace ardelon
