// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "common/AsciiCase.h"

namespace ardelon {

// The pieces of an absolute URL that cookie rules and folder names look at.
struct UrlParts {
    std::string scheme;  // lower case, e.g. "https"; empty when the text has no "://"
    std::string host;    // lower case, without user name, password and port; IPv6 keeps its brackets
    std::string port;    // the digits after the host's ":", or empty
    std::string path;    // from the first "/" after the host up to "?" or "#"; "/" when empty
    std::string query;   // after "?" up to "#", without the "?"
};

// Splits `url` ("scheme://[user[:password]@]host[:port][/path][?query][#fragment]").
// Nothing is decoded. A text without "://" gives empty parts except path "/".
UrlParts SplitUrl(std::string_view url);

}  // namespace ardelon
