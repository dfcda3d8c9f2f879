// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ardelon::platform {

// The header lines a request sends, in the order they were first added.
struct HeaderLine {
    std::string name;
    std::string value;
};

// Reads "Name: value" (already without its line end): a name of visible ASCII
// without blanks, a colon, and a value without CR, LF or zero bytes, taken
// without the spaces and tabs at its ends. False for a line that is no header
// line; `header` is then left as it was.
bool ParseHeaderLine(std::string_view line, HeaderLine& header);

// Merges a block of LF or CR LF separated header lines into `headers` with
// add-and-replace: a line for a name already present (in any letter case)
// replaces that line's value where it stands, a line with an empty value
// removes the name, any other line is added at the end. Empty lines are
// skipped. A line that is no header line fails the whole block and leaves
// `headers` as it was.
bool MergeHeaderBlock(std::string_view block, std::vector<HeaderLine>& headers);

}  // namespace ardelon::platform
