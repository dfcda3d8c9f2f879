// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ardelon::test {

// One character of a reference converter on this machine (Perl's Encode,
// Python's codecs): its bytes in a character set and its code point.
struct ReferenceCharacter {
    std::string bytes;
    char32_t codePoint;
};

// Runs `command` through the shell and reads the lines it prints, each the
// bytes in hex, a space and the code point in hex ("AAA1 E000"). None when
// the command cannot run or fails.
std::optional<std::vector<ReferenceCharacter>> ReadReferenceTable(const std::string& command);

// The command that prints every character of `encoding` that Perl's Encode
// decodes from one byte of 0x80..0xFF or from one pair of a byte 0x81..0xFE
// and a byte 0x40..0xFE.
std::string PerlSingleAndDoubleBytes(const std::string& encoding);

}  // namespace ardelon::test
