// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace ardelon::platform {

// Where the parts of an http or https URL lie, as the URL writes them; each
// view points into the URL that was split.
struct UrlPieces {
    bool secure = false;        // https
    std::u16string_view front;  // the scheme, "://" and the authority
    std::u16string_view host;   // without user information and port; an IPv6 address keeps its brackets
    std::u16string_view path;   // from the first "/" after the host up to "?" or "#"; may be empty
    std::u16string_view extra;  // from the first "?" or "#" to the end; may be empty
};

// The pieces of `url`; none for any scheme but http and https (in any letter
// case) and for a URL without a host where WinHTTP looks for one. Whether the
// rest is well formed, the port among it, is not judged here.
std::optional<UrlPieces> SplitHttpUrl(std::u16string_view url);

}  // namespace ardelon::platform
