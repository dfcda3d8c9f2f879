// SPDX-License-Identifier: MIT
// Expected bytes come from iconv and xxd, e.g. `printf '获取到' | iconv -t CP936 | xxd`.
#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

namespace ardelon::platform {
namespace {

// Texts that convert both ways without loss.
struct RoundTrip {
    const char* name;
    std::string gbk;
    std::u16string utf16;
    std::string utf8;
};

const RoundTrip kRoundTrips[] = {
    {"empty", "", u"", ""},
    {"ascii", "src='a.jpg'\r\n", u"src='a.jpg'\r\n", "src='a.jpg'\r\n"},
    {"chinese", "\xBB\xF1\xC8\xA1\xB5\xBD", u"\x83B7\x53D6\x5230", "\xE8\x8E\xB7\xE5\x8F\x96\xE5\x88\xB0"},
    {"euro sign at 0x80", "a\x80z", u"a\x20ACz", "a\xE2\x82\xACz"},
    {"full-width space", "\xA1\xA1", u"\x3000", "\xE3\x80\x80"},
    {"greek", "\xA6\xB8\xA6\xD8", u"\x03A9\x03C9", "\xCE\xA9\xCF\x89"},
};

TEST(CodePageTest, ConvertsBothWaysBetweenGbkUtf16AndUtf8) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp936ToUtf16(c.gbk), c.utf16);
        EXPECT_EQ(Utf16ToCp936(c.utf16), c.gbk);
        EXPECT_EQ(Cp936ToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(Utf8ToCp936(c.utf8), c.gbk);
    }
}

TEST(CodePageTest, GbkConstantsComeFromUtf8Source) {
    EXPECT_EQ(Gbk("#引号"), "\x23\xD2\xFD\xBA\xC5");
}

// Bytes that form no character of code page 936: each becomes one '?', and
// the text after it is kept.
struct BadGbk {
    const char* name;
    std::string gbk;
    std::u16string utf16;
    std::string utf8;
};

const BadGbk kBadGbk[] = {
    {"byte 0xFF", "a\xFF" "b", u"a?b", "a?b"},
    {"lead byte at the end", "a\xD6", u"a?", "a?"},
    // A pair from the user-defined area has no mapping; the character after it must survive.
    {"unmapped double-byte character", "\xAA\xA1\xD6\xD0", u"?\x4E2D", "?\xE4\xB8\xAD"},
};

TEST(CodePageTest, InvalidGbkBytesBecomeQuestionMarks) {
    for (const BadGbk& c : kBadGbk) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp936ToUtf16(c.gbk), c.utf16);
        EXPECT_EQ(Cp936ToUtf8(c.gbk), c.utf8);
    }
}

// A character that code page 936 cannot hold becomes one '?', however many
// units or bytes it takes.
struct Unmappable {
    const char* name;
    std::u16string utf16;
    std::string utf8;
    std::string gbk;
};

const Unmappable kUnmappable[] = {
    {"sharp s", u"a\x00DF" "b", "a\xC3\x9F" "b", "a?b"},
    {"emoji (surrogate pair)", u"a\xD83D\xDE00" "b", "a\xF0\x9F\x98\x80" "b", "a?b"},
    {"two emoji", u"\xD83D\xDE00\xD83D\xDE00", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "??"},
};

TEST(CodePageTest, CharactersGbkCannotHoldBecomeOneQuestionMark) {
    for (const Unmappable& c : kUnmappable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToCp936(c.utf16), c.gbk);
        EXPECT_EQ(Utf8ToCp936(c.utf8), c.gbk);
    }
}

TEST(CodePageTest, BrokenUnicodeInputBecomesQuestionMarks) {
    EXPECT_EQ(Utf16ToCp936(u"a\xD800" "b"), "a?b");   // lone high surrogate
    EXPECT_EQ(Utf16ToCp936(u"a\xDC00"), "a?");         // lone low surrogate at the end
    EXPECT_EQ(Utf8ToCp936("a\xFF" "b"), "a?b");       // no UTF-8 byte
    EXPECT_EQ(Utf8ToCp936("a\xE8\x8E"), "a?");        // sequence cut off at the end
}

}  // namespace
}  // namespace ardelon::platform
