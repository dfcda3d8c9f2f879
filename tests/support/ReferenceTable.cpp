// SPDX-License-Identifier: MIT
#include "tests/support/ReferenceTable.h"

#include <cstdio>
#include <sstream>

namespace ardelon::test {

std::optional<std::vector<ReferenceCharacter>> ReadReferenceTable(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (::pclose(pipe) != 0) return std::nullopt;

    std::vector<ReferenceCharacter> table;
    std::istringstream lines(output);
    std::string hexBytes;
    std::string hexCodePoint;
    while (lines >> hexBytes >> hexCodePoint) {
        ReferenceCharacter c;
        for (std::size_t i = 0; i + 1 < hexBytes.size(); i += 2) {
            c.bytes += static_cast<char>(std::stoi(hexBytes.substr(i, 2), nullptr, 16));
        }
        c.codePoint = static_cast<char32_t>(std::stoul(hexCodePoint, nullptr, 16));
        table.push_back(c);
    }
    return table;
}

std::string PerlSingleAndDoubleBytes(const std::string& encoding) {
    // FB_QUIET stops at the first byte it cannot read and leaves the rest in
    // its input: a pair that is no one character leaves bytes there, or
    // yields two characters, and is left out.
    return "perl -MEncode -e '"
           "my $e = shift;"
           "sub one { my ($in, $hex) = @_; my $s = decode($e, $in, Encode::FB_QUIET);"
           "  printf \"%s %04X\\n\", $hex, ord $s if length($s) == 1 && length($in) == 0 }"
           "for my $b (0x80 .. 0xFF) { one(chr($b), sprintf \"%02X\", $b) }"
           "for my $l (0x81 .. 0xFE) { for my $t (0x40 .. 0xFE) {"
           "  one(chr($l) . chr($t), sprintf \"%02X%02X\", $l, $t) } }' " +
           encoding;
}

}  // namespace ardelon::test
