// SPDX-License-Identifier: MIT
#include "platform/http/UrlEncoding.h"

#include "platform/http/HostName.h"

namespace ardelon::platform {
namespace {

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
        auto byte = static_cast<unsigned char>(ch);
        if (NeedsEncoding(byte)) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

std::string WireUrl(std::string_view utf8) {
    const std::size_t schemeEnd = utf8.find("://");
    if (schemeEnd == std::string_view::npos) return EncodeForUrl(utf8);
    const std::size_t authority = schemeEnd + 3;
    std::size_t authorityEnd = utf8.find_first_of("/?#", authority);
    if (authorityEnd == std::string_view::npos) authorityEnd = utf8.size();
    // The host runs from after any user part to the port; a bracketed IPv6
    // address is ASCII and stays as it is.
    std::size_t hostStart = utf8.rfind('@', authorityEnd);
    hostStart = hostStart == std::string_view::npos || hostStart < authority ? authority : hostStart + 1;
    std::size_t hostEnd = authorityEnd;
    if (hostStart < authorityEnd && utf8[hostStart] != '[') {
        const std::size_t colon = utf8.find(':', hostStart);
        if (colon < authorityEnd) hostEnd = colon;
    }
    return EncodeForUrl(utf8.substr(0, hostStart)) + AsciiHostName(utf8.substr(hostStart, hostEnd - hostStart)) +
           EncodeForUrl(utf8.substr(hostEnd));
}

}  // namespace ardelon::platform
