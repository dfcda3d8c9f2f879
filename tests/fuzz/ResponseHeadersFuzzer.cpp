// SPDX-License-Identifier: MIT
// The response-header processing of the page request on arbitrary raw
// headers. Input: the caller's cookies, newCookies and location as they stand
// before the call, separated by zero bytes, then the raw headers as UTF-16
// units stored low byte first. Each input runs twice, with cookies left out
// and supplied, so the merge is checked against the run without it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextOps.h"
#include "platform/text/WideBytes.h"
#include "tests/fuzz/FuzzInput.h"
#include "web/CookieText.h"
#include "web/ResponseHeaders.h"

namespace ardelon {

using platform::TextToWide;
using platform::WideToText;
namespace {

using fuzz::FuzzInput;

struct Outcome {
    Text responseHeaders;
    Text statusText;
    Text newCookies;
    Text location;
    int lines = 0;  // calls after a header line
};

Outcome Run(const ByteSet& raw, const Text& newCookies, const Text& location, Text* cookies) {
    Outcome out;
    out.responseHeaders = "before";
    out.statusText = "before";
    out.newCookies = newCookies;
    out.location = location;
    ProcessResponseHeaders(raw, {out.responseHeaders, out.statusText, out.newCookies, out.location, cookies},
                           [&out] { ++out.lines; });
    return out;
}

void CheckStatus(const Text& decoded, const Text& status) {
    if (status.empty()) {
        const int end = FindText(decoded, "\r\n", 10, false);
        FUZZ_REQUIRE(end == -1 || end == 10);
        return;
    }
    // From byte 10 up to the first CR LF after it.
    FUZZ_REQUIRE(decoded.compare(9, status.size(), status) == 0);
    FUZZ_REQUIRE(decoded.compare(9 + status.size(), 2, "\r\n") == 0);
    FUZZ_REQUIRE(FindText(status, "\r\n", 1, false) == -1);
}

void CheckSpelling(const Text& headers) {
    for (int at = FindText(headers, "set-cookie", 1, true); at != -1;
         at = FindText(headers, "set-cookie", at + 10, true)) {
        FUZZ_REQUIRE(headers.compare(static_cast<size_t>(at) - 1, 10, "Set-Cookie") == 0);
    }
}

void CheckLocation(const TextArray& lines, const Text& before, const Text& location) {
    const Text* last = nullptr;
    for (const Text& line : lines) {
        if (line.size() >= 10 && CompareText(line.substr(0, 10), "Location: ", false) == 0) last = &line;
    }
    FUZZ_REQUIRE(location == (last ? last->substr(10) : before));
}

// The response's cookies come after the caller's text, one item per
// "Set-Cookie" line, trimmed and joined by "; ".
void CheckNewCookies(const TextArray& lines, const Text& before, const Text& newCookies) {
    const auto cookieLines = std::count_if(
        lines.begin(), lines.end(), [](const Text& line) { return FindText(line, "Set-Cookie", 1, false) != -1; });
    if (cookieLines == 0) {
        FUZZ_REQUIRE(newCookies == before);
        return;
    }
    FUZZ_REQUIRE(newCookies.compare(0, before.size(), before) == 0);
    const std::string_view added = std::string_view(newCookies).substr(before.size());
    // The headers came from UTF-16, so every byte ";" is a character of its own.
    FUZZ_REQUIRE(std::count(added.begin(), added.end(), ';') == cookieLines - 1);
    size_t from = 0;
    for (;;) {
        const size_t end = added.find("; ", from);
        const Text item(added.substr(from, end == std::string_view::npos ? end : end - from));
        FUZZ_REQUIRE(TrimSpaces(item) == item);
        if (end == std::string_view::npos) break;
        from = end + 2;
    }
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    FuzzInput in(data, size);
    const Text cookiesBefore = in.Field();
    const Text newCookiesBefore = in.Field();
    const Text locationBefore = in.Field();
    const std::string_view rest = in.Rest();
    const ByteSet raw(rest.begin(), rest.end());

    const Outcome plain = Run(raw, newCookiesBefore, locationBefore, nullptr);
    const Text decoded = WideToText(raw);
    FUZZ_REQUIRE(plain.responseHeaders.size() == decoded.size());
    FUZZ_REQUIRE(CompareText(plain.responseHeaders, decoded, false) == 0);
    CheckSpelling(plain.responseHeaders);
    CheckStatus(decoded, plain.statusText);

    const TextArray lines = SplitText(plain.responseHeaders, "\r\n");
    FUZZ_REQUIRE(plain.lines == static_cast<int>(lines.size()));
    CheckLocation(lines, locationBefore, plain.location);
    CheckNewCookies(lines, newCookiesBefore, plain.newCookies);

    // Supplied cookies change only the cookie outputs: both are merged.
    Text cookies = cookiesBefore;
    const Outcome merged = Run(raw, newCookiesBefore, locationBefore, &cookies);
    FUZZ_REQUIRE(merged.responseHeaders == plain.responseHeaders);
    FUZZ_REQUIRE(merged.statusText == plain.statusText);
    FUZZ_REQUIRE(merged.location == plain.location);
    FUZZ_REQUIRE(merged.lines == plain.lines);
    Text expectedCookies = cookiesBefore;
    Text expectedNew = plain.newCookies;
    MergeCookies(expectedCookies, expectedNew);
    FUZZ_REQUIRE(cookies == expectedCookies);
    FUZZ_REQUIRE(merged.newCookies == expectedNew);
    return 0;
}
