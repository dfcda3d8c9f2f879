// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "common/Types.h"

namespace ardelon {

// The caller's variables that one response's headers fill. They are the
// page request's own outputs, written in place, so whatever runs during the
// per-line callback sees them as they stand.
struct ResponseHeaderFields {
    Text& responseHeaders;  // out: status line and header lines, "Set-Cookie" in one spelling
    Text& statusText;       // out: status code and reason phrase, e.g. "200 OK"
    Text& newCookies;       // in/out: the cookies the response sets are appended
    Text& location;         // in/out: the last "Location: " target; kept when there is none
    Text* cookies;          // in/out: merged with the new cookies; null when the caller gave none
};

// Reads the raw response headers (UTF-16 units, low byte first, CR LF line
// ends, the status line first) into `fields`. `afterEachLine` runs once after
// each header line; the page request lets the window handle its pending
// events there. A function of its inputs alone: nothing goes over the network.
void ProcessResponseHeaders(const ByteSet& rawHeaders, const ResponseHeaderFields& fields,
                            const std::function<void()>& afterEachLine);

}  // namespace ardelon
