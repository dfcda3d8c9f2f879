// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace ardelon::platform {

// A UTF-8 address made fit for the wire as a browser sends it: controls,
// space, non-ASCII bytes and the characters " < > ` { } are percent-encoded
// byte by byte; everything else, "%" and the URL's own delimiters included,
// is left as written.
std::string EncodeForUrl(std::string_view utf8);
// Whether EncodeForUrl leaves `utf8` as it is.
bool FitForUrl(std::string_view utf8);

}  // namespace ardelon::platform
