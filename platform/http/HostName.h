// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ardelon::platform {

// A host name in UTF-8 as it goes on the wire: an international name in its
// ASCII (IDNA, "xn--") form, with the rules libcurl itself applies; an ASCII
// name unchanged. The conversion is told the input is UTF-8, so it does not
// depend on the process locale, which only a window toolkit sets. A name the
// rules refuse is handed on as it is, for the request to fail on.
std::string AsciiHostName(std::string_view utf8Host);

}  // namespace ardelon::platform
