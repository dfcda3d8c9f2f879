// SPDX-License-Identifier: MIT
#include "platform/http/HostName.h"

#include <idn2.h>

#include <algorithm>
#include <cstdlib>

namespace ardelon::platform {

// Passes a pure ASCII host through untouched and gives others to libidn2, falling back to the
// input when the lookup fails.
std::string AsciiHostName(std::string_view utf8Host) {
    const bool ascii =
        std::all_of(utf8Host.begin(), utf8Host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return std::string(utf8Host);
    // libidn2 wants a zero-terminated string, which a view does not promise.
    const std::string input(utf8Host);
    // Non-transitional IDNA 2008 first, and transitional processing for names
    // it disallows, as libcurl does.
    char* output = nullptr;
    int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), reinterpret_cast<uint8_t**>(&output),
                            IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc == IDN2_DISALLOWED) {
        rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(input.c_str()), reinterpret_cast<uint8_t**>(&output),
                            IDN2_NFC_INPUT | IDN2_TRANSITIONAL);
    }
    // The output is libidn2's allocation, so it is copied before idn2_free releases it.
    std::string result = rc == IDN2_OK && output ? std::string(output) : input;
    idn2_free(output);
    return result;
}

}  // namespace ardelon::platform
