// SPDX-License-Identifier: MIT
#include "web/UrlParts.h"

#include <algorithm>

namespace ardelon {

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    parts.path = "/";
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return parts;
    parts.scheme = AsciiLowerCase(url.substr(0, schemeEnd));

    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);

    // A user name and password end at the last "@" of the authority.
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // The port follows the last ":" that is not inside an IPv6 address's brackets.
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        parts.port = authority.substr(colon + 1);
        authority = authority.substr(0, colon);
    }
    parts.host = AsciiLowerCase(authority);

    const std::string_view beforeFragment = rest.substr(0, std::min(rest.find('#'), rest.size()));
    const size_t question = beforeFragment.find('?');
    const std::string_view path = beforeFragment.substr(0, std::min(question, beforeFragment.size()));
    if (!path.empty()) parts.path = path;
    if (question != std::string_view::npos) parts.query = beforeFragment.substr(question + 1);
    return parts;
}

}  // namespace ardelon
