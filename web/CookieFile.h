// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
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
    bool includeSubdomains;  // the flag field TRUE, unless the domain is a public suffix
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
//
// The flag field alone says whether a cookie goes to sub-domains: a leading
// dot on the domain does not (".a.test FALSE" is a cookie of a.test only, as
// curl reads it). A domain that is a public suffix ("com", "co.uk") keeps
// its cookie to that host alone, as a user agent treats a cookie a host set
// for its own public suffix (RFC 6265 section 5.3, step 5).
std::optional<std::vector<FileCookie>> ParseCookieFile(std::string_view text, std::string& error);

// The largest cookie a line may hold, its name and value together: browsers
// store none larger (RFC 6265 section 6.1 asks for at least 4096 bytes per
// cookie, and Chrome and Firefox refuse name and value past 4096), so no
// real export has one, and it always fits the Cookie header of a request
// (kMaxCookieListBytes). A larger one is a malformed line.
constexpr std::size_t kMaxCookieBytes = 4096;

// The longest cookie list CookiesForUrl gives: with "Cookie: " in front the
// line is at most 8190 bytes, the longest request header line Apache takes
// by default (LimitRequestFieldSize), and the cap curl puts on the Cookie
// header it sends.
constexpr std::size_t kMaxCookieListBytes = 8190 - 8;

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
// A host that is an IP address matches only a cookie whose domain is that
// address (an IPv6 one written without brackets, as curl writes it): the
// trailing parts of an address are no domain (RFC 6265 section 5.1.3). Once
// the next cookie would take the list past kMaxCookieListBytes the list
// ends there, as curl ends it: the cookies of the longer paths go, and the
// header stays within what servers take.
std::string CookiesForUrl(const std::vector<FileCookie>& cookies, std::string_view url, std::int64_t now);

}  // namespace ardelon
