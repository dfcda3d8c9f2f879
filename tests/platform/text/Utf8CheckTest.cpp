// SPDX-License-Identifier: MIT
// Where UTF-8 stops being well-formed, on both sides of the word-at-a-time
// step over ASCII. The expected positions are where Python's UTF-8 codec
// reports its first error (UnicodeDecodeError.start), or the whole length.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Utf8Check.h"

namespace ardelon::platform {
namespace {

TEST(Utf8CheckTest, WellFormedLengthEndsAtTheFirstIllFormedSequence) {
    struct Case {
        std::string bytes;
        std::size_t wellFormed;
    };
    const std::string a15(15, 'a');
    const std::string a16(16, 'a');
    const std::string a40(40, 'a');
    const Case cases[] = {
        {"", 0},
        {"plain ascii", 11},
        {a15 + "\x80", 15},                                             // a lone trail byte inside the first word
        {a16 + "\x80", 16},                                             // right after a whole word
        {a16 + "a\xff" + std::string(20, 'b'), 17},                     // 0xFF is never UTF-8
        {a40 + "\xE6\xB1\x89\xE5\xAD\x97" + std::string(20, 'z'), 66},  // CJK after ASCII, all well-formed
        {a40 + "\xE6\xB1\x89\xE5\xAD\x97\xED\xA0\x80z", 46},            // a surrogate after CJK
        {std::string(31, 'x') + "\xE6\x97", 31},                        // cut off at the end
        {"\xC0\xAF" + std::string(20, 'a'), 0},                         // an overlong form first
        {"\xC3\xA9" + std::string(30, 'a') + "\xF4\x90\x80\x80", 32},   // beyond U+10FFFF
        {a16 + std::string(16, '\x7F') + "\xC3", 32},                   // DEL is ASCII
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WellFormedUtf8Length(c.bytes), c.wellFormed) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8CheckTest, AsciiPrefixEndsAtTheFirstByteFromEightyUp) {
    struct Case {
        std::string bytes;
        std::size_t ascii;
    };
    const Case cases[] = {
        {"", 0},
        {"\x80", 0},
        {std::string(15, 'a') + "\xC3\xA9", 15},
        {std::string(16, 'a') + "\xFF", 16},
        {std::string(33, '\x7F'), 33},
        {std::string(20, 'a') + "\x81" + std::string(20, 'a'), 20},
    };
    for (const Case& c : cases) EXPECT_EQ(AsciiPrefixLength(c.bytes), c.ascii) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace ardelon::platform
