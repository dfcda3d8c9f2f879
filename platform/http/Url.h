// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardelon::platform {

// An absolute http or https address, taken apart by libcurl's URL parser.
// Texts are UTF-8. The pieces are kept as the address writes them (no escape
// decoded, no dot segment removed), except that control characters after the
// host are percent-encoded, as they go out anyway.
class Url {
public:
    // The address in `utf8`, which must begin with "http://" or "https://" (in
    // any letter case) followed by a host; none for any other scheme, for a
    // relative address and for what the parser refuses (a port beyond 65535
    // or 0, a broken IPv6 address, characters a host may not hold). In the
    // user part the last "@" ends it, as a browser reads it.
    static std::optional<Url> Parse(std::string_view utf8);

    // The address that `reference` (an address found in a page: absolute,
    // "//host/...", "/path", "path", "?query" or "#fragment") names when read
    // against this one, as a browser resolves it: leading and trailing spaces
    // and control characters dropped, tabs and line breaks inside removed,
    // dot segments removed. None when it names another scheme or is malformed.
    // The resolved pieces are in their wire form (percent-encoded).
    std::optional<Url> Resolve(std::string_view reference) const;

    bool Secure() const { return secure_; }  // https
    std::string_view Scheme() const { return secure_ ? "https" : "http"; }
    // Lower case (ASCII letters only), without user part and port; an IPv6
    // address keeps its brackets; an international name as written.
    const std::string& Host() const { return host_; }
    // The host with its letter case as written: what goes into the request.
    const std::string& WrittenHost() const { return writtenHost_; }
    int Port() const { return port_; }                      // the written port, else 80 or 443
    bool HasExplicitPort() const { return explicitPort_; }  // also when it is the scheme's own
    // From the "/" after the host up to "?" or "#"; "/" when the address
    // writes none ("http://h?q"), as a browser requests it.
    const std::string& Path() const { return path_; }
    // Whether the address writes a path: a WinHTTP-style page request sends
    // an address without one as "/" and leaves its query out.
    bool PathWritten() const { return pathWritten_; }
    bool HasQuery() const { return query_.has_value(); }
    const std::string& Query() const { return query_ ? *query_ : empty_; }  // without the "?"
    const std::string& Fragment() const { return fragment_; }               // without the "#"; may be empty
    bool HasUser() const { return user_.has_value(); }
    bool HasPassword() const { return password_.has_value(); }

    // The address as a browser sends it: the host through AsciiHostName (an
    // international name in its "xn--" form), a written port only when it is
    // not the scheme's own (80 for http, 443 for https), every other piece
    // through EncodeForUrl.
    std::string Wire() const;

    // The address as it goes out as a Referer: the wire form without the
    // user name, password and fragment (a browser's "strip url for use as a
    // referrer"), and "/" for a path it does not write, as a browser and
    // curl's automatic Referer write it.
    std::string Referrer() const;

private:
    Url() = default;

    bool secure_ = false;
    std::string host_;
    std::string writtenHost_;
    std::string zone_;  // an IPv6 zone, percent-encoded as written after "%25"
    int port_ = 0;
    bool explicitPort_ = false;
    bool wirePort_ = false;  // written, and not the scheme's own
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::string path_ = "/";
    bool pathWritten_ = false;
    std::optional<std::string> query_;
    std::string fragment_;
    static inline const std::string empty_;
};

// `text`, an address of any scheme or one written without a scheme
// ("user:pw@host:port/path", as a proxy may be given), without the user name
// and password it carries, every other byte as written: how an address is
// named where no credential may go (a message, a line of a trace). The user
// part ends at the last "@" before the first "/", "?" or "#" after the
// scheme's "//", as Url::Parse reads it.
std::string WithoutCredentials(std::string_view text);

}  // namespace ardelon::platform
