// SPDX-License-Identifier: MIT
// Expected bytes come from iconv and xxd, e.g. `printf '获取到' | iconv -t CP936 | xxd`,
// and for what glibc's CP936 lacks from Perl's Encode, whose cp936 is made
// from the vendor's table (`perl -MEncode -e 'printf "%04X", ord decode("cp936", "\xAA\xA1")'`).
// Python's cp936 codec lacks the same characters as glibc, and 0x80 too.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "platform/text/CodePage.h"
#include "tests/support/ReferenceTable.h"

namespace ardelon::platform {
namespace {

// Texts that convert both ways without loss.
struct RoundTrip {
    const char* name;
    std::string gbk;
    std::u16string utf16;
    std::string utf8;
};

// clang-format off
const RoundTrip kRoundTrips[] = {
    {"empty", "", u"", ""},
    {"ascii", "src='a.jpg'\r\n", u"src='a.jpg'\r\n", "src='a.jpg'\r\n"},
    {"chinese", "\xBB\xF1\xC8\xA1\xB5\xBD", u"\x83B7\x53D6\x5230", "\xE8\x8E\xB7\xE5\x8F\x96\xE5\x88\xB0"},
    {"euro sign at 0x80", "a\x80z", u"a\x20ACz", "a\xE2\x82\xACz"},
    {"full-width space", "\xA1\xA1", u"\x3000", "\xE3\x80\x80"},
    {"greek", "\xA6\xB8\xA6\xD8", u"\x03A9\x03C9", "\xCE\xA9\xCF\x89"},
    // The vendor's private-use characters, which glibc's CP936 lacks.
    {"user-defined area AAA1-AFFE", "a\xAA\xA1\xAF\xFE", u"a\xE000\xE233", "a\xEE\x80\x80\xEE\x88\xB3"},
    {"user-defined area F8A1-FEFE", "\xF8\xA1", u"\xE234", "\xEE\x88\xB4"},
    {"user-defined area A140-A7A0", "\xA1\x40\xA7\xA0", u"\xE4C6\xE765", "\xEE\x93\x86\xEE\x9D\xA5"},
    {"further private-use pairs", "\xA6\xD9\xD7\xFA\xFE\x51", u"\xE78D\xE810\xE816",
     "\xEE\x9E\x8D\xEE\xA0\x90\xEE\xA0\x96"},
    {"the byte FF", "a\xFF" "b", u"a\xF8F5" "b", "a\xEF\xA3\xB5" "b"},
    // A compatibility ideograph stays itself: composition is no normalisation.
    {"compatibility ideograph FD9C", "\xFD\x9C", u"\xF92C", "\xEF\xA4\xAC"},
};
// clang-format on

TEST(CodePageTest, ConvertsBothWaysBetweenGbkUtf16AndUtf8) {
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cp936ToUtf16(c.gbk), c.utf16);
        EXPECT_EQ(Utf16ToCp936(c.utf16), c.gbk);
        EXPECT_EQ(Cp936ToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(Utf8ToCp936(c.utf8), c.gbk);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(CodePageTest, GbkConstantsComeFromUtf8Source) { EXPECT_EQ(Gbk("#引号"), "\x23\xD2\xFD\xBA\xC5"); }

// Bytes that form no character of code page 936: each becomes one '?', and
// the text after it is kept.
struct BadGbk {
    const char* name;
    std::string gbk;
    std::u16string utf16;
    std::string utf8;
};

// clang-format off
const BadGbk kBadGbk[] = {
    {"lead byte at the end", "a\xD6", u"a?", "a?"},
    // A lead byte before a byte that cannot be a trail byte stands alone: the
    // byte after it is read as its own character.
    {"lead byte before a digit", "\x81" "0a", u"?0a", "?0a"},
    {"lead byte before DEL", "\xB0\x7F", u"?\x7F", "?\x7F"},
    {"lead byte before 0xFF", "\xFE\xFF", u"?\xF8F5", "?\xEF\xA3\xB5"},
};
// clang-format on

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
    // clang-format off
    const Piece pieces[] = {
        {"<img class='detail_std' src='a.jpg' />\n", u"<img class='detail_std' src='a.jpg' />\n"},
        {"\xD6\xD0\xCE\xC4", u"\x4E2D\x6587"},  // 中文
        {"\x81" "0", u"?0"},                   // a lead byte before a digit
        {"\xFF", u"\xF8F5"},
        {"\x80", u"\x20AC"},
        {"\xAA\xA1", u"\xE000"},               // the user-defined area
        {std::string(600000, '\xB0'), std::u16string(300000, u'\x978D')},  // 鞍 after 鞍: nowhere to cut
    };
    // clang-format on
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

// Every character of Perl's cp936, the vendor's table (23,940 pairs and the
// single bytes 80 and FF), in every direction: a round trip for each.
TEST(CodePageTest, EveryCharacterOfTheVendorsTableMakesTheRoundTrip) {
    const auto table = test::ReadReferenceTable(test::PerlSingleAndDoubleBytes("cp936"));
    ASSERT_TRUE(table.has_value()) << "Perl's Encode is needed";
    ASSERT_EQ(table->size(), 23942u);
    for (const test::ReferenceCharacter& c : *table) {
        ASSERT_LE(c.codePoint, 0xFFFFu);
        const std::u16string unit(1, static_cast<char16_t>(c.codePoint));
        SCOPED_TRACE(testing::Message() << std::hex << static_cast<unsigned>(c.codePoint));
        ASSERT_EQ(Cp936ToUtf16(c.bytes), unit);
        ASSERT_EQ(Utf16ToCp936(unit), c.bytes);
        ASSERT_EQ(Utf8ToCp936(Utf16ToUtf8(unit)), c.bytes);
        ASSERT_EQ(Cp936ToUtf8(c.bytes), Utf16ToUtf8(unit));
    }
}

// A base letter followed by a combining mark is written as the precomposed
// letter where code page 936 holds it (bytes from Perl's Encode, e.g. é).
struct Composite {
    const char* name;
    std::u16string utf16;
    std::string gbk;
};

// clang-format off
const Composite kComposites[] = {
    {"e and U+0301: e acute", u"e\x0301", "\xA8\xA6"},
    {"in a text", u"caf" "e\x0301!", "caf\xA8\xA6!"},
    {"u, diaeresis, macron: two compositions", u"u\x0308\x0304", "\xA8\xB5"},
    {"u-umlaut and U+0301", u"\x00FC\x0301", "\xA8\xB6"},
    {"e and circumflex", u"e\x0302", "\xA8\xBA"},
    {"no precomposed letter: the mark alone is ?", u"x\x0301", "x?"},
    {"a mark with no base", u"\x0301" "e", "?e"},
    {"a composition GBK lacks stays apart", u"a\x030A", "a?"},  // å: not in code page 936
};
// clang-format on

TEST(CodePageTest, ABaseAndACombiningMarkBecomeThePrecomposedCharacter) {
    for (const Composite& c : kComposites) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToCp936(c.utf16), c.gbk);
        EXPECT_EQ(Utf8ToCp936(Utf16ToUtf8(c.utf16)), c.gbk);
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

// clang-format off
const Unmappable kUnmappable[] = {
    {"sharp s", u"a\x00DF" "b", "a\xC3\x9F" "b", "a?b"},
    {"emoji (surrogate pair)", u"a\xD83D\xDE00" "b", "a\xF0\x9F\x98\x80" "b", "a?b"},
    {"two emoji", u"\xD83D\xDE00\xD83D\xDE00", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "??"},
};
// clang-format on

TEST(CodePageTest, CharactersGbkCannotHoldBecomeOneQuestionMark) {
    for (const Unmappable& c : kUnmappable) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf16ToCp936(c.utf16), c.gbk);
        EXPECT_EQ(Utf8ToCp936(c.utf8), c.gbk);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    }
}

TEST(CodePageTest, BrokenUnicodeInputBecomesQuestionMarks) {
    EXPECT_EQ(Utf16ToCp936(u"a\xD800"
                           "b"),
              "a?b");                           // lone high surrogate
    EXPECT_EQ(Utf16ToCp936(u"a\xDC00"), "a?");  // lone low surrogate at the end
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"), "a\xEF\xBF\xBD");
    // python3 -c "print(b'a\xffb\xed\xa0\x80\xe8\x8e'.decode('utf-8', 'replace'))"
    EXPECT_EQ(Utf8ToUtf16("a\xFF"
                          "b\xED\xA0\x80\xE8\x8E"),
              u"a\xFFFD"
              "b\xFFFD\xFFFD\xFFFD\xFFFD");
}

// Ill-formed UTF-8: one "?" per maximal subpart, as
// `python3 -c "print(b'...'.decode('utf-8', 'replace'))"` gives one U+FFFD.
// The charset decoder reads UTF-8 with the same rule (CharsetDecoderTest).
TEST(CodePageTest, IllFormedUtf8BecomesOneQuestionMarkPerMaximalSubpart) {
    // clang-format off
    const struct {
        const char* name;
        std::string utf8;
        std::string gbk;
    } cases[] = {
        {"no UTF-8 byte", "a\xFF" "b", "a?b"},
        {"sequence cut off at the end", "a\xE8\x8E", "a?"},
        {"sequence cut off before ASCII", "\xE6\x97" "A", "?A"},
        {"an encoded surrogate", "\xED\xA0\x80", "???"},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "?????"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"four-byte overlong", "\xF0\x80\x80\x80", "????"},
        {"lone continuation bytes", "\x80\xBF", "??"},
        {"a character, then a bad byte", "\xE6\x97\xA5\xFF", "\xC8\xD5?"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp936(c.utf8), c.gbk);
    }
}

}  // namespace
}  // namespace ardelon::platform
