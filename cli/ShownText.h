// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon {

// Text that came from elsewhere (a server, a page, a file name), in UTF-8, as
// it may be shown on a terminal: control characters (C0, DEL, C1) written as
// \xNN, so that it cannot send escape sequences that retitle, clear or
// recolour the terminal.
std::string ShownText(std::string_view utf8);
// Whether `text` is printable ASCII alone: the same in GBK and UTF-8, and
// shown as it is.
bool IsPrintableAscii(std::string_view text);

// A program text (GBK) from elsewhere, as it may be shown.
std::string ShownProgramText(const Text& gbk);

// An address (UTF-8) as it may be shown: without the user name and password a
// link or a proxy can carry (platform::WithoutCredentials), and escaped as
// ShownText escapes, so that neither a command line nor a page can reveal a
// credential or send escape sequences to the terminal.
std::string ShownAddress(std::string_view utf8);

// The run log (GBK, CR LF line ends) as a terminal wants it: UTF-8, LF line
// ends, ending in a line end.
std::string ForTerminal(std::string_view logText);

}  // namespace ardelon
