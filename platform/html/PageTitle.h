// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ardelon::platform {

// The title of the HTML page `html` (UTF-8) as a browser shows it: the text
// of its first <title> element, read by libxml2's HTML parser (so a <title>
// inside a script, a style or a comment is none), character references
// decoded, runs of white space made one space and none at either end.
// Nothing when the page has no title element.
std::optional<std::string> PageTitle(std::string_view html);

}  // namespace ardelon::platform
