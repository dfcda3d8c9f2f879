// SPDX-License-Identifier: MIT
#include "platform/http/HeaderText.h"

#include <algorithm>

namespace ardelon::platform {
namespace {

// Reads pieces of HTTP header text: comparisons that fold only A to Z, so the locale plays no
// part, and trims that return views into the caller's text. The transfer coding reader walks a
// comma list and uses both to tell chunked from the rest.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

TransferCodings ReadTransferCodings(std::string_view value) {
    TransferCodings codings;
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view coding = TrimBlanks(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        // An empty item, as in "gzip,,chunked", names no coding.
        if (coding.empty()) continue;
        if (EqualsIgnoringCase(coding, "chunked")) {
            codings.chunked = true;
        } else if (codings.refused.empty()) {
            codings.refused = std::string(coding);
        }
    }
    return codings;
}

std::optional<std::uint64_t> ReadLength(std::string_view value) {
    // Nineteen digits reach at most 9999999999999999999, below 2 to the 64th, so n cannot
    // overflow; a twentieth digit could.
    if (value.empty() || value.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

}  // namespace ardelon::platform
