// SPDX-License-Identifier: MIT
#include "platform/http/ProxyList.h"

#include "platform/http/HeaderText.h"

namespace ardelon::platform {

// Walks the list entry by entry, strips each one down to host and port and rebuilds it as a URL.
// The first entry for the wanted scheme and the first without a scheme are remembered apart, so
// the choice between them waits until the list ends.
std::string ProxyFor(std::string_view list, bool secure) {
    std::string_view scheme = secure ? "https" : "http";
    std::string any;
    std::string exact;
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t end = list.find_first_of("; \t", i);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(i, end - i);
        i = end + 1;
        if (entry.empty()) continue;
        std::string_view entryScheme;
        std::size_t equals = entry.find('=');
        if (equals != std::string_view::npos) {
            entryScheme = entry.substr(0, equals);
            entry.remove_prefix(equals + 1);
        }
        if (StartsWithIgnoringCase(entry, "http://")) entry.remove_prefix(7);
        while (!entry.empty() && entry.back() == '/') entry.remove_suffix(1);
        if (entry.empty()) continue;
        std::size_t bracket = entry.rfind(']');
        std::size_t colon = entry.rfind(':');
        // Colons inside brackets belong to an IPv6 address: "[::1]" gets ":80", while "[::1]:3128"
        // keeps its port.
        bool hasPort = colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket);
        std::string url = "http://" + std::string(entry) + (hasPort ? "" : ":80");
        if (entryScheme.empty()) {
            if (any.empty()) any = url;
        } else if (EqualsIgnoringCase(entryScheme, scheme)) {
            if (exact.empty()) exact = url;
        }
    }
    return exact.empty() ? any : exact;
}

}  // namespace ardelon::platform
