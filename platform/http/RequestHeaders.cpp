// SPDX-License-Identifier: MIT
#include "platform/http/RequestHeaders.h"

#include <algorithm>
#include <utility>

#include "platform/http/HeaderText.h"

namespace ardelon::platform {

// Turns header text into name and value pairs and merges them into a list. ParseHeaderLine writes
// its result only after name and value have both passed, and MergeHeaderBlock feeds it one line at
// a time.
bool ParseHeaderLine(std::string_view line, HeaderLine& header) {
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view name = line.substr(0, colon);
    for (char ch : name) {
        auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte >= 0x7F) return false;
    }
    std::string_view value = TrimBlanks(line.substr(colon + 1));
    // A line break inside the value would end the header early on the wire and start another line.
    for (char ch : value) {
        if (ch == '\r' || ch == '\n' || ch == '\0') return false;
    }
    header.name = std::string(name);
    header.value = std::string(value);
    return true;
}

bool MergeHeaderBlock(std::string_view block, std::vector<HeaderLine>& headers) {
    // All edits go to this copy, so a bad line halfway through the block leaves the caller's list
    // untouched.
    std::vector<HeaderLine> merged = headers;
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find('\n', start);
        if (end == std::string_view::npos) end = block.size();
        std::string_view line = block.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        HeaderLine header;
        if (!ParseHeaderLine(line, header)) return false;
        // The search covers lines added earlier in the same block: "A: 1" followed by "a: 2" ends
        // as one entry "A" with value "2".
        auto same = std::find_if(merged.begin(), merged.end(), [&header](const HeaderLine& existing) {
            return EqualsIgnoringCase(existing.name, header.name);
        });
        if (header.value.empty()) {
            if (same != merged.end()) merged.erase(same);
        } else if (same != merged.end()) {
            same->value = header.value;
        } else {
            merged.push_back(std::move(header));
        }
    }
    headers = std::move(merged);
    return true;
}

}  // namespace ardelon::platform
