// SPDX-License-Identifier: MIT
#include "web/ResponseHeaders.h"

#include "common/TextOps.h"
#include "platform/text/WideBytes.h"
#include "web/CookieText.h"

namespace ardelon {

using platform::TextToWide;
using platform::WideToText;
namespace {

// The status text starts after "HTTP/1.1 " (byte 10) and ends before the
// line's CR LF.
constexpr int kStatusStart = 10;

}  // namespace

void ProcessResponseHeaders(const ByteSet& rawHeaders, const ResponseHeaderFields& fields,
                            const std::function<void()>& afterEachLine) {
    Text& responseHeaders = fields.responseHeaders;
    responseHeaders = WideToText(rawHeaders);

    // Positions count from 1: in "HTTP/1.1 200 OK" the line end is found at 16, so 16 - 10 = 6
    // characters, "200 OK", are taken.
    const int lineEnd = FindText(responseHeaders, "\r\n", kStatusStart, false);
    fields.statusText = lineEnd == -1 ? Text() : MiddleText(responseHeaders, kStatusStart, lineEnd - kStatusStart);

    // This brings the header name to one spelling, because the search in the loop below matches
    // case.
    responseHeaders = ReplaceText(responseHeaders, "Set-Cookie", "Set-Cookie", false);

    bool cookieAppended = false;
    for (const Text& line : SplitText(responseHeaders, "\r\n")) {
        if (FindText(line, "Set-Cookie", 1, false) != -1) {
            // Attributes are dropped: "Set-Cookie: a=1; Path=/" leaves "a=1" once trimmed.
            Text cookie = FindText(line, ";", 1, false) != -1 ? TextBetween(line, "Set-Cookie:", ";")
                                                              : ReplaceText(line, "Set-Cookie:", "", false);
            fields.newCookies += TrimSpaces(cookie) + "; ";
            cookieAppended = true;
        }
        if (CompareText(LeftText(line, 10), "Location: ", false) == 0) {
            fields.location = MiddleText(line, 11, static_cast<int>(line.size()));
        }
        // The line's results are stored before this call, and newCookies still ends in "; " once a
        // cookie was added.
        if (afterEachLine) afterEachLine();
    }
    // Only the "; " appended above goes; a caller's own text is never cut.
    if (cookieAppended) fields.newCookies.resize(fields.newCookies.size() - 2);

    // Text the caller already had in newCookies is merged too, not just this response's cookies.
    if (fields.cookies) MergeCookies(*fields.cookies, fields.newCookies);
}

}  // namespace ardelon
