// SPDX-License-Identifier: MIT
#include "platform/http/UrlSplit.h"

#include <string>

#include "platform/http/HeaderText.h"
#include "platform/text/CodePage.h"

namespace ardelon::platform {

// Cuts an http or https URL at its delimiters, decoding nothing. Front, path and extra join up to
// the whole input again, while the host is picked out of the front, without user part or port.
std::optional<UrlPieces> SplitHttpUrl(std::u16string_view url) {
    std::size_t schemeEnd = url.find(u"://");
    if (schemeEnd == std::u16string_view::npos) return std::nullopt;
    std::string scheme = Utf16ToUtf8(url.substr(0, schemeEnd));
    bool secure = EqualsIgnoringCase(scheme, "https");
    if (!secure && !EqualsIgnoringCase(scheme, "http")) return std::nullopt;

    std::size_t authority = schemeEnd + 3;
    // The authority ends at the first of these, so an "@" or ":" further on is not taken for part
    // of it.
    std::size_t authorityEnd = url.find_first_of(u"/?#", authority);
    if (authorityEnd == std::u16string_view::npos) authorityEnd = url.size();
    std::u16string_view hostPort = url.substr(authority, authorityEnd - authority);
    std::size_t at = hostPort.rfind(u'@');
    if (at != std::u16string_view::npos) hostPort.remove_prefix(at + 1);
    std::size_t hostEnd = hostPort.size();
    // In brackets the colons belong to the address: "[::1]:81" gives the host "[::1]", and "h:81"
    // gives "h".
    if (!hostPort.empty() && hostPort.front() == u'[') {
        std::size_t close = hostPort.find(u']');
        hostEnd = close == std::u16string_view::npos ? hostPort.size() : close + 1;
    } else if (std::size_t colon = hostPort.find(u':'); colon != std::u16string_view::npos) {
        hostEnd = colon;
    }
    if (hostEnd == 0) return std::nullopt;  // "http:///path"
    std::size_t extraStart = url.find_first_of(u"?#", authorityEnd);
    if (extraStart == std::u16string_view::npos) extraStart = url.size();

    UrlPieces pieces;
    pieces.secure = secure;
    pieces.front = url.substr(0, authorityEnd);
    pieces.host = hostPort.substr(0, hostEnd);
    pieces.path = url.substr(authorityEnd, extraStart - authorityEnd);
    pieces.extra = url.substr(extraStart);
    return pieces;
}

}  // namespace ardelon::platform
