// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace ardelon {

// The page address that a LINK word (UTF-8) stands for, read as wget and curl
// read one: a word with "scheme://" as it stands when the scheme is http or
// https (the page request judges the rest); a word without one after "http://" when it begins with a host that
// is plainly one (a name with a dot, localhost, an IP address, with or
// without a port). Nothing, with `why` for the user, for any other word: it
// is no address, and no request is made for it.
std::optional<std::string> PageAddressOf(const std::string& word, std::string& why);

// Whether `word` names its scheme ("http://...").
bool HasScheme(const std::string& word);

}  // namespace ardelon
