// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ardelon::platform {

// The proxy for one scheme out of a named proxy list in the WinHTTP form
// (entries "[scheme=][http://]host[:port]" separated by ";", spaces or tabs),
// as a libcurl proxy URL "http://host:port"; the port defaults to 80. The
// first entry for the scheme wins over the first entry without one; an entry
// for another scheme serves nothing. Empty when no entry serves the scheme.
std::string ProxyFor(std::string_view list, bool secure);

}  // namespace ardelon::platform
