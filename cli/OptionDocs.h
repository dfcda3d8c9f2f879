// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace ardelon {

// The texts made from the option table: what --help prints, the entries of
// the manual page's OPTIONS section (roff), and the bash completion script.
// The build writes the last two into the manual page and the completion file.
std::string HelpText();
std::string ManualOptionEntries();
std::string CompletionScript();

// The manual page `page` (roff) with its line ".\" OPTION ENTRIES" replaced
// by ManualOptionEntries(); the page unchanged when it has no such line.
std::string WithOptionEntries(const std::string& page);

}  // namespace ardelon
