// SPDX-License-Identifier: MIT
#include "web/CookieFile.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <tuple>

#include "common/AsciiCase.h"
#include "common/BoundedRead.h"
#include "platform/http/PublicSuffix.h"
#include "platform/http/Url.h"

namespace ardelon {
namespace {

// Turns a Netscape-format cookies file into FileCookie records and picks from them the cookie list
// for one request. LoadCookieFile limits the size of the read and hands the text to
// ParseCookieFile, which gives each cookie line to ParseLine and stops at the first malformed one;
// each level puts its own context in front of the error text. CookiesForUrl then filters the
// records by domain, path, scheme and expiry. Its helpers rely on what ParseLine has enforced,
// such as a lower-case domain and a path that is never empty, so records built elsewhere must keep
// the same rules.
constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

bool OnlyBlanks(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// Empty fields are kept: "a\t\tb" gives three fields, and a line ending in TAB ends with an empty
// one, which is how an empty value in a seven-field line survives. The views point into the text
// behind `line` and must not outlive it.
std::vector<std::string_view> SplitAtTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

std::optional<bool> Flag(std::string_view field) {
    const std::string lower = AsciiLowerCase(field);
    if (lower == "true") return true;
    if (lower == "false") return false;
    return std::nullopt;
}

// Decimal seconds; a time beyond what 64 bits hold is the far future.
std::optional<std::int64_t> Seconds(std::string_view field) {
    // Without this an empty field would come out as 0, which means a session cookie.
    if (field.empty()) return std::nullopt;
    std::int64_t seconds = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tests for overflow before multiplying, since signed overflow is undefined. At
        // 922337203685477580 a further 7 still fits exactly, while an 8 goes over and clamps. Once
        // clamped, the value stays at the maximum for all further digits, and the loop still runs
        // on so that a later non-digit is refused.
        if (seconds > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            seconds = std::numeric_limits<std::int64_t>::max();
        } else {
            seconds = seconds * 10 + digit;
        }
    }
    return seconds;
}

// Control bytes would end the Cookie header line early and start a header of
// the file's choosing; ";" would split one cookie into two.
bool FitsCookieHeader(std::string_view field) {
    // The parameter is unsigned char because a plain char may be signed: bytes from 0x80 up would
    // then be negative, compare below 0x20 and make all non-ASCII text fail.
    return std::none_of(field.begin(), field.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F || c == ';'; });
}

// One cookie line, or the reason it is malformed.
std::optional<FileCookie> ParseLine(std::string_view line, std::string& why) {
    bool httpOnly = false;
    if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) {
        httpOnly = true;
        line.remove_prefix(kHttpOnlyPrefix.size());
    }
    const std::vector<std::string_view> fields = SplitAtTabs(line);
    // A TAB inside a value makes an eighth field, so such a line is refused rather than cut short.
    if (fields.size() != 6 && fields.size() != 7) {
        why = "expected 7 TAB-separated fields, found " + std::to_string(fields.size());
        return std::nullopt;
    }
    // The braces zero the flags and the expiry time; `value` stays empty when the line has only
    // six fields.
    FileCookie cookie{};
    cookie.httpOnly = httpOnly;

    std::string_view domain = fields[0];
    const bool leadingDot = !domain.empty() && domain.front() == '.';
    if (leadingDot) domain.remove_prefix(1);
    // One leading dot is already gone here, so a dot still in front means the field began with
    // two. "." alone has become empty and is refused as well.
    const bool emptyLabel = domain.empty() || domain.front() == '.' || domain.find("..") != std::string_view::npos;
    if (emptyLabel || domain.find_first_of(" /") != std::string_view::npos || !FitsCookieHeader(domain)) {
        why = "the domain '" + std::string(fields[0]) + "' is not a host name";
        return std::nullopt;
    }
    // DomainMatches compares byte for byte, so the case has to be settled here.
    cookie.domain = AsciiLowerCase(domain);

    const std::optional<bool> subdomains = Flag(fields[1]);
    const std::optional<bool> secure = Flag(fields[3]);
    if (!subdomains || !secure) {
        why = "the " + std::string(!subdomains ? "second" : "fourth") + " field must be TRUE or FALSE";
        return std::nullopt;
    }
    // Needs cookie.domain in its final form, without the dot and in lower case, so it cannot move
    // above that assignment.
    cookie.includeSubdomains = *subdomains && !platform::IsPublicSuffix(cookie.domain);
    cookie.secure = *secure;

    cookie.path = fields[2];
    if (cookie.path.empty() || cookie.path.front() != '/' || !FitsCookieHeader(cookie.path)) {
        why = "the path must begin with '/'";
        return std::nullopt;
    }

    const std::optional<std::int64_t> expires = Seconds(fields[4]);
    if (!expires) {
        why = "the expiry time '" + std::string(fields[4]) + "' is not a whole number of seconds";
        return std::nullopt;
    }
    cookie.expires = *expires;

    cookie.name = fields[5];
    if (cookie.name.empty() || cookie.name.find('=') != std::string::npos || !FitsCookieHeader(cookie.name)) {
        why = "the cookie name is empty or holds '=', ';' or a control character";
        return std::nullopt;
    }
    if (fields.size() == 7) cookie.value = fields[6];
    if (!FitsCookieHeader(cookie.value)) {
        why = "the cookie value holds ';' or a control character";
        return std::nullopt;
    }
    if (cookie.name.size() + cookie.value.size() > kMaxCookieBytes) {
        why = "the cookie's name and value are longer than " + std::to_string(kMaxCookieBytes) + " bytes";
        return std::nullopt;
    }
    return cookie;
}

// An IPv6 address in brackets, or a host whose last label is all digits: no
// top-level domain is, so such a host is an IPv4 address (in some form).
bool IsAddress(std::string_view host) {
    if (!host.empty() && host.front() == '[') return true;
    // With no dot in the host, rfind gives npos and adding 1 wraps to 0, so the whole host is
    // taken as its last label.
    const std::string_view last = host.substr(host.rfind('.') + 1);
    // The emptiness test matters for a host ending in a dot: an empty label has no non-digit
    // either and would count as an address.
    return !last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos;
}

bool DomainMatches(const FileCookie& cookie, std::string_view host) {
    if (IsAddress(host)) {
        // Takes what stands between the brackets: in "[::1]" the "]" is at 4, so three characters
        // from 1 give "::1".
        if (host.front() == '[') host = host.substr(1, host.find(']') - 1);
        return host == cookie.domain;
    }
    if (host == cookie.domain) return true;
    // The length test also keeps the subtraction below from wrapping around.
    if (!cookie.includeSubdomains || host.size() <= cookie.domain.size()) return false;
    const size_t dot = host.size() - cookie.domain.size() - 1;
    return host[dot] == '.' && host.substr(dot + 1) == cookie.domain;
}

// The cookie path is the request path, or a prefix of it that ends at a "/"
// (so /shop matches /shop/cart but not /shopping).
bool PathMatches(std::string_view cookiePath, std::string_view path) {
    if (path.substr(0, cookiePath.size()) != cookiePath) return false;
    // The order matters: equal lengths are settled first, so path[cookiePath.size()] is read only
    // when the path is longer. back() needs a cookie path that is not empty, which ParseLine
    // guarantees.
    return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

}  // namespace

std::optional<std::vector<FileCookie>> ParseCookieFile(std::string_view text, std::string& error) {
    std::vector<FileCookie> cookies;
    // Where each domain, flag, path and name already stands in `cookies`.
    std::map<std::tuple<std::string, bool, std::string, std::string>, size_t> places;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without LF ends at the text's size; `start` then lands one past it and the
        // loop ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so the number in an error is the one an editor
        // shows.
        ++number;
        // Has to come before the blank test, which does not count CR as a blank; left on a cookie
        // line, the CR would make the last field fail as a control character.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (OnlyBlanks(line)) continue;
        // front() needs a line that is not empty, which the blank test above has ensured.
        if (line.front() == '#' && line.substr(0, kHttpOnlyPrefix.size()) != kHttpOnlyPrefix) continue;

        std::string why;
        std::optional<FileCookie> cookie = ParseLine(line, why);
        if (!cookie) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        // Built before the cookie is moved from. It uses the settled sub-domain flag, so a TRUE
        // line and a FALSE line for the same public suffix count as the same cookie.
        auto key = std::make_tuple(cookie->domain, cookie->includeSubdomains, cookie->path, cookie->name);
        if (auto known = places.find(key); known != places.end()) {
            // The newer cookie takes over the older one's place, so the file order CookiesForUrl
            // keeps is that of first appearance.
            cookies[known->second] = std::move(*cookie);
        } else {
            // The size before push_back is the index the new cookie is about to get.
            places.emplace(std::move(key), cookies.size());
            cookies.push_back(std::move(*cookie));
        }
    }
    return cookies;
}

std::optional<std::vector<FileCookie>> LoadCookieFile(const std::filesystem::path& file, std::string& error) {
    const std::string shown = "cookies file '" + file.string() + "'";
    // Binary mode keeps the bytes as they are; ParseCookieFile deals with CR LF itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shown + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    switch (ReadAtMost(in, kMaxCookieFileBytes, text)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::TooLarge:
            error = shown + ": larger than " + std::to_string(kMaxCookieFileBytes / (1024 * 1024)) + " MiB";
            return std::nullopt;
        case ReadOutcome::Failed:
            error = shown + ": cannot be read";
            return std::nullopt;
    }
    std::string why;
    std::optional<std::vector<FileCookie>> cookies = ParseCookieFile(text, why);
    if (!cookies) error = shown + ", " + why;
    return cookies;
}

std::string CookiesForUrl(const std::vector<FileCookie>& cookies, std::string_view url, std::int64_t now) {
    const std::optional<platform::Url> parts = platform::Url::Parse(url);
    if (!parts) return std::string();

    std::vector<const FileCookie*> chosen;
    for (const FileCookie& cookie : cookies) {
        if (!DomainMatches(cookie, parts->Host()) || !PathMatches(cookie.path, parts->Path())) continue;
        if (cookie.secure && !parts->Secure()) continue;
        // 0 is tested first, or each session cookie would count as long expired. A cookie whose
        // time equals `now` is already expired.
        if (cookie.expires != 0 && cookie.expires <= now) continue;
        // The pointers refer to the caller's vector, which stays unchanged for the whole call.
        chosen.push_back(&cookie);
    }
    // A browser sends the cookies of longer paths first.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const FileCookie* a, const FileCookie* b) { return a->path.size() > b->path.size(); });

    std::string list;
    for (const FileCookie* cookie : chosen) {
        const size_t separator = list.empty() ? 0 : 2;
        // The 1 is for "=". With 8100 bytes in the list, a 5-byte name and an 80-byte value would
        // make 8100 + 2 + 5 + 1 + 80 = 8188, over the limit of 8182, so the list ends, even if a
        // shorter cookie further on would fit. The first cookie needs at most 4096 + 1 bytes when
        // it comes from ParseLine, so it always goes in.
        if (list.size() + separator + cookie->name.size() + 1 + cookie->value.size() > kMaxCookieListBytes) break;
        if (separator != 0) list += "; ";
        list += cookie->name + "=" + cookie->value;
    }
    return list;
}

}  // namespace ardelon
