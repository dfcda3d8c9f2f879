// SPDX-License-Identifier: MIT
#pragma once

#include <set>
#include <string>

#include "tests/support/ProgramRun.h"

namespace ardelon::test {

using OptionNameSet = std::set<std::string>;

// The option names (-x, --name) in `text`: words that start with one or two
// dashes and a letter, after a space, "," "|" or "[" or at the start, with
// "=VALUE" and "[=VALUE]" cut off.
OptionNameSet OptionNames(const std::string& text);

// The options of a help or manual text: those named at the start of its
// indented lines that begin with "-", up to the first gap of two spaces,
// where the description starts. `indent` (-1: any) is the exact indentation.
OptionNameSet ListedOptions(const std::string& text, int indent);

// The manual page `page` as `man -l` shows it on a wide screen, and what
// groff warned about.
ProgramRun RenderedPage(const std::string& page);

// The section of a rendered page that starts with the heading `name`, up to
// the next heading (a line that begins with a capital letter).
std::string Section(const std::string& page, const std::string& name);

// The indentation of an entry's tag line in a rendered page's OPTIONS.
inline constexpr int kManualEntryIndent = 7;

}  // namespace ardelon::test
