// SPDX-License-Identifier: MIT
#include "album/FileNames.h"

#include "platform/text/Utf8Decode.h"

namespace ardelon {
namespace {

// Turns the raw bytes of an address or title into a name for a file. PercentDecoded undoes the
// escapes and may yield control bytes or broken UTF-8. SafeFileName takes such bytes one UTF-8
// character at a time, puts "_" for what a name may not hold, then trims. Neither calls the other:
// decoding has to come first, so that an escaped "/" is replaced as well.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters that change how the rest of a name is shown rather than show
// themselves: the Bidi_Control characters of Unicode's PropList.txt (which
// make "gpj.exe" look like "exe.jpg"), and the line and paragraph separators.
bool RearrangesListing(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x2028 || c == 0x2029;
}

// Whether a file name may hold the character `c`; else it becomes "_".
bool IsSafeCharacter(char32_t c) {
    static constexpr std::string_view kUnsafe = "/\\:*?\"<>|";
    if (c < 0x80) return c >= 0x20 && c != 0x7F && kUnsafe.find(static_cast<char>(c)) == std::string_view::npos;
    // C1 controls are U+0080..U+009F.
    return c >= 0xA0 && !RearrangesListing(c);
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%4A" gives 4 * 16 + 10 = 74, the letter J.
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string SafeFileName(std::string_view raw, std::size_t maxBytes) {
    std::string name;
    while (!raw.empty()) {
        const platform::Utf8Step step =
            platform::DecodeUtf8Step(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
        // A byte that is not part of well-formed UTF-8 is one "_" of its own.
        const std::size_t length = step.valid ? step.length : 1;
        const std::string_view character = step.valid && IsSafeCharacter(step.c) ? raw.substr(0, length) : "_";
        raw.remove_prefix(length);
        if (name.size() + character.size() > maxBytes) break;
        name += character;
    }
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    name = name.substr(first, name.find_last_not_of(' ') + 1 - first);
    if (name.front() == '.') name.front() = '_';
    return name;
}

bool IsSubFolderName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace ardelon
