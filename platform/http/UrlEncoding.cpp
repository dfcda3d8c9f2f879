// SPDX-License-Identifier: MIT
#include "platform/http/UrlEncoding.h"

#include <algorithm>

namespace ardelon::platform {
namespace {

// Percent-encodes the bytes of an address that may not go out raw. One byte test serves both the
// encoder and the check, so the two cannot disagree.
bool NeedsEncoding(unsigned char byte) {
    if (byte <= 0x20 || byte >= 0x7F) return true;
    switch (byte) {
        case '"':
        case '<':
        case '>':
        case '`':
        case '{':
        case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string EncodeForUrl(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // Unsigned, since a negative char would index outside kHex; 0xC3 gives "%C3".
        auto byte = static_cast<unsigned char>(ch);
        if (NeedsEncoding(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += ch;
        }
    }
    // Encoding twice changes nothing more: "%" and the hexadecimal digits pass the test, so "%20"
    // stays "%20".
    return out;
}

bool FitForUrl(std::string_view utf8) {
    return std::none_of(utf8.begin(), utf8.end(),
                        [](char ch) { return NeedsEncoding(static_cast<unsigned char>(ch)); });
}

}  // namespace ardelon::platform
