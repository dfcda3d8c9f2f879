// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelon {

// One line of a cookies file in the Netscape format that curl -c, wget
// --save-cookies and browser extensions write: seven fields separated by TAB.
struct FileCookie {
    std::string domain;      // lower case, without a leading dot
    bool includeSubdomains;  // the flag field, or a leading dot on the domain
    std::string path;        // begins with "/"
    bool secure;             // only sent over https
    std::int64_t expires;    // seconds since 1970 (UTC); 0: a session cookie, never expired
    std::string name;
    std::string value;
    bool httpOnly;  // the line began with "#HttpOnly_"
};

// The cookies of a cookies file's text. Lines end in LF or CR LF; empty lines
// and lines beginning with "#" are skipped, except that "#HttpOnly_" in front
// of a cookie line only marks it HttpOnly. A line that names a cookie of an
// earlier line again (same domain, flag, path and name) replaces it, as a
// browser keeps only the newer. A malformed line gives no cookies and
// `error` says which line and why, e.g. "line 3: expected 7 TAB-separated
// fields, found 5". Six fields are a cookie with an empty value (curl writes
// them so).
std::optional<std::vector<FileCookie>> ParseCookieFile(std::string_view text, std::string& error);

// The largest cookies file LoadCookieFile reads: far beyond any real browser
// export, and it keeps a wrong argument such as /dev/zero from filling memory.
constexpr std::uintmax_t kMaxCookieFileBytes = 16 * 1024 * 1024;

// ParseCookieFile of the file at `file`; an unreadable file, one larger than
// kMaxCookieFileBytes, or a malformed line give no cookies and an `error`
// that names the file.
std::optional<std::vector<FileCookie>> LoadCookieFile(const std::filesystem::path& file, std::string& error);

// The cookies of `cookies` that go with a request for `url` at time `now`
// (seconds since 1970), as a cookie list: name=value items joined by "; ",
// longer paths first, else in file order; the empty text when none match.
// A cookie matches when the URL's host is its domain, or a sub-domain of it
// when the cookie includes sub-domains; when its path is the URL's path or a
// prefix of it that ends at a "/"; when the URL is https or the cookie is not
// secure; and when it has not expired. Only http and https URLs get cookies.
std::string CookiesForUrl(const std::vector<FileCookie>& cookies, std::string_view url, std::int64_t now);

}  // namespace ardelon
