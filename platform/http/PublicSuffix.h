// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ardelon::platform {

// Whether `domain` (lower case, without a leading dot) is a public suffix of
// the Public Suffix List: a name under which anyone can register one, such as
// "com", "co.uk" or "github.io", and any single label the list does not know
// ("localhost"), by the list's rule "*". The list is the system's when it is
// newer than the one built into libpsl, as libcurl takes it. Without any list
// every domain counts as one, so that no cookie reaches further than its host.
bool IsPublicSuffix(std::string_view domain);

}  // namespace ardelon::platform
