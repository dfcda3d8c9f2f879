// SPDX-License-Identifier: MIT
// Expected bytes come from iconv and xxd, e.g. `printf '获取到' | iconv -t CP936 | xxd`.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <iterator>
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
    // A lead byte before a byte that cannot be a trail byte stands alone: the
    // byte after it is read as its own character.
    {"lead byte before a digit", "\x81" "0a", u"?0a", "?0a"},
    {"lead byte before DEL", "\xB0\x7F", u"?\x7F", "?\x7F"},
    {"lead byte before 0xFF", "\xFE\xFF", u"??", "??"},
};

TEST(CodePageTest, InvalidGbkBytesBecomeQuestionMarks) {
    for (const BadGbk& c : kBadGbk) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp936ToUtf16(c.gbk), c.utf16);
        EXPECT_EQ(Cp936ToUtf8(c.gbk), c.utf8);
    }
}

// Pages are long runs of ASCII between Chinese text, and ASCII is taken
// several bytes at a time: every run length, at every alignment, must come
// through whole, also into a caller's buffer with room for a unit per byte.
TEST(CodePageTest, MixedTextsOfEveryRunLengthConvertWhole) {
    const std::string chinese = "\xD6\xD0\xCE\xC4";  // 中文
    const std::u16string chineseUnits = u"\x4E2D\x6587";
    std::string gbk;
    std::u16string expected;
    for (int run = 0; run <= 20; ++run) {
        for (int k = 0; k < run; ++k) {
            gbk += static_cast<char>('a' + k);
            expected += static_cast<char16_t>(u'a' + k);
        }
        gbk += chinese;
        expected += chineseUnits;
        EXPECT_EQ(Cp936ToUtf16(gbk), expected) << "after a run of " << run;
    }
    gbk += "\xD6";  // and a lead byte cut off at the very end
    expected += u"?";
    std::u16string buffer(gbk.size(), u'\0');
    ASSERT_EQ(Cp936ToUtf16(gbk, buffer.data()), expected.size());
    EXPECT_EQ(buffer.substr(0, expected.size()), expected);
}

// A whole page is decoded in slices on several threads: however the slices
// fall among its characters, bad bytes among them, it must come out as the
// pieces it is made of. It has long stretches with no byte below 0x40, where
// no slice can end.
TEST(CodePageTest, APageOfMegabytesDecodesAsItsPieces) {
    struct Piece {
        std::string gbk;
        std::u16string utf16;
    };
    const Piece pieces[] = {
        {"<img class='detail_std' src='a.jpg' />\n", u"<img class='detail_std' src='a.jpg' />\n"},
        {"\xD6\xD0\xCE\xC4", u"\x4E2D\x6587"},  // 中文
        {"\x81" "0", u"?0"},                   // a lead byte before a digit
        {"\xFF", u"?"},
        {"\x80", u"\x20AC"},
        {"\xAA\xA1", u"?"},                     // a pair without a character
        {std::string(600000, '\xB0'), std::u16string(300000, u'\x978D')},  // 鞍 after 鞍: nowhere to cut
    };
    std::string gbk;
    std::u16string expected;
    std::uint32_t seed = 12345;
    while (gbk.size() < 9 * 1024 * 1024) {
        seed = seed * 1664525u + 1013904223u;
        // The long stretch now and then, the short pieces otherwise.
        const std::size_t count = std::size(pieces);
        const Piece& piece = pieces[seed % 4001 == 0 ? count - 1 : (seed >> 8) % (count - 1)];
        gbk += piece.gbk;
        expected += piece.utf16;
    }
    EXPECT_TRUE(Cp936ToUtf16(gbk) == expected);
    std::u16string buffer(gbk.size(), u'\0');
    EXPECT_EQ(Cp936ToUtf16(gbk, buffer.data()), expected.size());
}

// Every pair of a lead and a trail byte decodes as the system's iconv
// decodes it alone, or to one '?' when iconv refuses it.
TEST(CodePageTest, EveryDoubleByteCharacterMapsAsIconvMapsIt) {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char16_t out[4] = {};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = sizeof in;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool converted =
                iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
            const std::u16string expected = converted ? std::u16string(out, (sizeof out - outLeft) / 2) : u"?";
            mapped += converted;
            ASSERT_EQ(Cp936ToUtf16(std::string(in, 2)), expected) << std::hex << lead << " " << trail;
        }
    }
    iconv_close(cd);
    EXPECT_GT(mapped, 20000);  // the GBK repertoire, not a converter that refuses everything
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
