// SPDX-License-Identifier: MIT
// The cookies-file reader and the choice of cookies on arbitrary files and
// URLs. Input: a URL, a zero byte, then the file's text. Whatever the file
// holds, the list chosen for a URL must fit into one Cookie header line and
// consist of the file's own cookies, each at most once.
#include <cstdint>
#include <set>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "web/CookieFile.h"

namespace ardelon {
namespace {

void CheckChoice(const std::vector<FileCookie>& cookies, const std::string& url) {
    std::multiset<std::string> offered;
    for (const FileCookie& cookie : cookies) offered.insert(cookie.name + "=" + cookie.value);

    const std::string list = CookiesForUrl(cookies, url, 1700000000);
    for (unsigned char c : list) FUZZ_REQUIRE(c >= 0x20 && c != 0x7F);
    if (list.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t end = list.find("; ", start);
        const std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Each item is one of the file's cookies, never used twice.
        const auto place = offered.find(item);
        FUZZ_REQUIRE(place != offered.end());
        offered.erase(place);
        if (end == std::string::npos) break;
        start = end + 2;
    }
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    fuzz::FuzzInput in(data, size);
    const std::string url = in.Field();
    const std::string_view text = in.Rest();

    std::string error;
    const auto cookies = ParseCookieFile(text, error);
    FUZZ_REQUIRE(cookies.has_value() == error.empty());
    if (!cookies) {
        FUZZ_REQUIRE(error.rfind("line ", 0) == 0);
        return 0;
    }
    for (const FileCookie& cookie : *cookies) {
        FUZZ_REQUIRE(!cookie.domain.empty() && cookie.domain.front() != '.');
        FUZZ_REQUIRE(!cookie.path.empty() && cookie.path.front() == '/');
        FUZZ_REQUIRE(!cookie.name.empty() && cookie.name.find('=') == std::string::npos);
    }
    CheckChoice(*cookies, url);
    return 0;
}
