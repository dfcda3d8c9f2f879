// SPDX-License-Identifier: MIT
#include "platform/text/Utf8Check.h"

#include <cstdint>
#include <cstring>

#include "platform/text/Utf8Decode.h"

namespace ardelon::platform {

// Both scans return an offset from the start of the view. The UTF-8 scan alternates between an
// ASCII run and one decoder step until a step is not valid.
std::size_t AsciiPrefixLength(std::string_view bytes) {
    const char* const first = bytes.data();
    const char* at = first;
    const char* const end = first + bytes.size();
    while (end - at >= 16) {
        std::uint64_t words[2];
        std::memcpy(words, at, sizeof words);
        // One high bit among the 16 bytes ends the block loop; the byte loop then finds it, and
        // also reads a tail under 16 bytes.
        if ((words[0] | words[1]) & 0x8080808080808080ull) break;
        at += 16;
    }
    while (at < end && static_cast<unsigned char>(*at) < 0x80) ++at;
    return static_cast<std::size_t>(at - first);
}

std::size_t WellFormedUtf8Length(std::string_view bytes) {
    const auto* const first = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
        // An ASCII byte is a whole character; runs of them go a word at a time.
        at += AsciiPrefixLength(bytes.substr(at));
        // The decoder needs at least one byte.
        if (at == bytes.size()) break;
        const Utf8Step step = DecodeUtf8Step(first + at, bytes.size() - at);
        if (!step.valid) return at;
        at += step.length;
    }
    return bytes.size();
}

}  // namespace ardelon::platform
