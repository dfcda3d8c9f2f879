// SPDX-License-Identifier: MIT
#include "platform/http/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

#include "common/AsciiCase.h"
#include "platform/http/CurlGlobal.h"
#include "platform/http/HostName.h"
#include "platform/http/UrlEncoding.h"

namespace ardelon::platform {
namespace {

using Handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

Handle NewHandle() {
    EnsureCurlGlobalInit();
    return Handle(curl_url(), &curl_url_cleanup);
}

// One piece of a parsed address; none when the address lacks it.
std::optional<std::string> Piece(CURLU* handle, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    std::string piece(value);
    curl_free(value);
    return piece;
}

// The length of "http://" or "https://" at the start of `text`, in any letter
// case; 0 when it starts otherwise.
std::size_t WebSchemeLength(std::string_view text) {
    for (std::string_view front : {"http://", "https://"}) {
        if (AsciiLowerCase(text.substr(0, front.size())) == front) return front.size();
    }
    return 0;
}

std::string PercentEncoded(unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return {'%', kHex[byte >> 4], kHex[byte & 0x0F]};
}

// Where the authority that begins at `start` ends: at the first "/", "?" or
// "#" after it, else at the end of `text`.
std::size_t AuthorityEnd(std::string_view text, std::size_t start) {
    return std::min(text.find_first_of("/?#", start), text.size());
}

// Where the host begins in the authority from `start` to `end`: after its
// last "@", which ends the user part as a browser reads it; `start` when it
// has none.
std::size_t HostStart(std::string_view text, std::size_t start, std::size_t end) {
    const std::size_t at = text.substr(start, end - start).rfind('@');
    return at == std::string_view::npos ? start : start + at + 1;
}

// The length of "scheme://" (a letter, then letters, digits, "+", "-" or
// ".") or of "//" alone at the start of `text`; 0 when it starts otherwise.
std::size_t AnySchemeLength(std::string_view text) {
    if (text.substr(0, 2) == "//") return 2;
    const std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
    for (char c : text.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return 0;
    }
    return colon + 3;
}

// `text` made fit for libcurl's parser without moving a piece's bounds: in
// the authority every "@" but the last is written "%40" (libcurl refuses a
// second "@", a browser takes the last one as the end of the user part);
// after it control characters are percent-encoded (libcurl refuses them, and
// they go out encoded anyway). Spaces it takes as they are.
std::string ForParser(std::string_view text, std::size_t authority, std::size_t authorityEnd) {
    std::string out(text.substr(0, authority));
    const std::size_t hostStart = HostStart(text, authority, authorityEnd);
    for (std::size_t i = authority; i < authorityEnd; ++i) {
        if (text[i] == '@' && i + 1 != hostStart) {
            out += "%40";
        } else {
            out += text[i];
        }
    }
    for (char ch : text.substr(authorityEnd)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            out += PercentEncoded(byte);
        } else {
            out += ch;
        }
    }
    return out;
}

// What a browser drops from an address written in a page: C0 controls and
// spaces at either end, tabs and line breaks anywhere.
std::string Cleaned(std::string_view reference) {
    const auto dropped = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!reference.empty() && dropped(reference.front())) reference.remove_prefix(1);
    while (!reference.empty() && dropped(reference.back())) reference.remove_suffix(1);
    std::string out;
    for (char c : reference) {
        if (c != '\t' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view utf8) {
    const std::size_t authority = WebSchemeLength(utf8);
    // "http:///p": libcurl would take "p" for the host.
    if (authority == 0 || utf8.substr(authority, 1) == "/") return std::nullopt;
    const std::size_t authorityEnd = AuthorityEnd(utf8, authority);

    Handle handle = NewHandle();
    if (!handle) return std::nullopt;
    const std::string text = ForParser(utf8, authority, authorityEnd);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK) {
        return std::nullopt;
    }
    std::optional<std::string> host = Piece(handle.get(), CURLUPART_HOST);
    std::optional<std::string> port = Piece(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!host || host->empty() || !port) return std::nullopt;
    const int portNumber = std::atoi(port->c_str());
    if (portNumber <= 0 || portNumber > 65535) return std::nullopt;

    Url url;
    url.secure_ = authority == 8;
    url.writtenHost_ = std::move(*host);
    url.host_ = AsciiLowerCase(url.writtenHost_);
    url.zone_ = Piece(handle.get(), CURLUPART_ZONEID).value_or(std::string());
    url.port_ = portNumber;
    url.explicitPort_ = Piece(handle.get(), CURLUPART_PORT).has_value();
    // libcurl leaves out a written port that is the scheme's own, so that
    // "http://h:80/a" and "http://h/a" go out, and are kept, as one address.
    url.wirePort_ = Piece(handle.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT).has_value();
    url.user_ = Piece(handle.get(), CURLUPART_USER);
    url.password_ = Piece(handle.get(), CURLUPART_PASSWORD);
    // libcurl writes an empty path as "/"; the page request tells them apart.
    url.pathWritten_ = utf8.substr(authorityEnd, 1) == "/";
    url.path_ = Piece(handle.get(), CURLUPART_PATH).value_or("/");
    url.query_ = Piece(handle.get(), CURLUPART_QUERY);
    url.fragment_ = Piece(handle.get(), CURLUPART_FRAGMENT).value_or(std::string());
    return url;
}

std::optional<Url> Url::Resolve(std::string_view reference) const {
    std::string relative = Cleaned(reference);
    // libcurl drops the base's path and query for an empty reference and for
    // a fragment alone; a browser keeps them, so they are written out.
    if (relative.empty() || relative.front() == '#') {
        relative = path_ + (query_ ? "?" + *query_ : std::string()) + relative;
    }
    // Encoded first, as a browser sends it: libcurl would encode spaces and
    // non-ASCII bytes itself, but in lower-case hexadecimal.
    relative = EncodeForUrl(relative);

    Handle handle = NewHandle();
    const std::string base = Wire();
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, relative.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> resolved = Piece(handle.get(), CURLUPART_URL);
    return resolved ? Parse(*resolved) : std::nullopt;
}

std::string Url::Wire() const {
    std::string wire = secure_ ? "https://" : "http://";
    if (user_ || password_) {
        wire += EncodeForUrl(user_.value_or(std::string()));
        if (password_) wire += ":" + EncodeForUrl(*password_);
        wire += "@";
    }
    std::string host = AsciiHostName(writtenHost_);
    if (!zone_.empty() && !host.empty() && host.back() == ']') host.insert(host.size() - 1, "%25" + zone_);
    wire += host;
    if (wirePort_) wire += ":" + std::to_string(port_);
    if (pathWritten_) wire += EncodeForUrl(path_);
    if (query_) wire += "?" + EncodeForUrl(*query_);
    if (!fragment_.empty()) wire += "#" + EncodeForUrl(fragment_);
    return wire;
}

std::string Url::Referrer() const {
    Url stripped = *this;
    stripped.user_.reset();
    stripped.password_.reset();
    stripped.fragment_.clear();
    stripped.pathWritten_ = true;
    return stripped.Wire();
}

std::string WithoutCredentials(std::string_view text) {
    const std::size_t authority = AnySchemeLength(text);
    const std::size_t hostStart = HostStart(text, authority, AuthorityEnd(text, authority));
    std::string shown(text);
    shown.erase(authority, hostStart - authority);
    return shown;
}

}  // namespace ardelon::platform
