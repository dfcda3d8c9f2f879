// SPDX-License-Identifier: MIT
#include "album/FileNames.h"

#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 character at the start of `text`, or 0.
size_t Utf8CharLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    if (length == 0 || length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) return 0;
    if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
    return length;
}

// One character of a file name: itself when a file name may hold it, else "_".
std::string_view SafeCharacter(std::string_view character) {
    static constexpr std::string_view kUnsafe = "/\\:*?\"<>|";
    const auto lead = static_cast<unsigned char>(character[0]);
    if (character.size() == 1) {
        return lead < 0x20 || lead == 0x7F || kUnsafe.find(character[0]) != std::string_view::npos ? "_" : character;
    }
    // C1 controls are U+0080..U+009F, C2 80..C2 9F in UTF-8.
    if (lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0) return "_";
    const bool inCodePage936 = platform::Cp936ToUtf8(platform::Utf8ToCp936(character)) == character;
    return inCodePage936 ? character : "_";
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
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
        const size_t length = Utf8CharLength(raw);
        const std::string_view character = length == 0 ? "_" : SafeCharacter(raw.substr(0, length));
        raw.remove_prefix(length == 0 ? 1 : length);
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
