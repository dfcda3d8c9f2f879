// SPDX-License-Identifier: MIT
#include "platform/text/Utf8Check.h"

#include <unistr.h>

#include <cstdint>
#include <cstring>

namespace ardelon::platform {

std::size_t AsciiPrefixLength(std::string_view bytes) {
    const char* const first = bytes.data();
    const char* at = first;
    const char* const end = first + bytes.size();
    while (end - at >= 16) {
        std::uint64_t words[2];
        std::memcpy(words, at, sizeof words);
        if ((words[0] | words[1]) & 0x8080808080808080ull) break;
        at += 16;
    }
    while (at < end && static_cast<unsigned char>(*at) < 0x80) ++at;
    return static_cast<std::size_t>(at - first);
}

std::size_t WellFormedUtf8Length(std::string_view bytes) {
    // An ASCII byte is a whole character, so the check may start after them.
    const std::size_t ascii = AsciiPrefixLength(bytes);
    if (ascii == bytes.size()) return ascii;
    const auto* rest = reinterpret_cast<const uint8_t*>(bytes.data() + ascii);
    const uint8_t* bad = u8_check(rest, bytes.size() - ascii);
    return bad ? ascii + static_cast<std::size_t>(bad - rest) : bytes.size();
}

}  // namespace ardelon::platform
