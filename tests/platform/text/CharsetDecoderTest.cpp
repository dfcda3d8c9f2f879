// SPDX-License-Identifier: MIT
// Re-decoding page bytes into code page 936. Source bytes and expected GBK
// bytes come from the iconv command line (`printf '中文' | iconv -t BIG5 | xxd`).
#include "platform/text/CharsetDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text/CodePage.h"
#include "tests/support/ReferenceTable.h"

namespace ardelon::platform {
namespace {

TEST(CharsetDecoder, KnownSetsBecomeGbk) {
    struct Case {
        const char* why;
        std::string bytes;
        std::string charset;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"utf-8", "a\xe4\xb8\xad\xe6\x96\x87", "utf-8", "a\xd6\xd0\xce\xc4"},
        {"letter case of the name does not matter", "\xe4\xb8\xad", "UTF-8", "\xd6\xd0"},
        {"a UTF-8 byte order mark is dropped", "\xef\xbb\xbf\xe4\xb8\xad", "utf-8", "\xd6\xd0"},
        {"a character GBK lacks becomes ?", "<\xf0\x9f\x98\x80>", "utf-8", "<?>"},
        {"a byte that starts no character becomes ?",
         "a\xff"
         "b",
         "utf-8", "a?b"},
        {"a character cut off at the end becomes one ?", "a\xe4\xb8", "utf-8", "a?"},
        {"the text ends at a zero character", std::string("ab\0cd", 5), "utf-8", "ab"},
        {"big5 as Windows reads it", "\xa4\xa4\xa4\xe5", "big5", "\xd6\xd0\xce\xc4"},
        {"shift_jis", "\x93\xfa\x96\x7b", "shift_jis", "\xc8\xd5\xb1\xbe"},
        {"windows-1252, euro sign included", "\xe9\x80", "windows-1252", "\xa8\xa6\x80"},
        {"iso-8859-1", "\xe9", "iso-8859-1", "\xa8\xa6"},
        {"Windows-only name unicode is UTF-16LE", std::string("A\0\x2d\x4e", 4), "unicode", "A\xd6\xd0"},
        {"with its byte order mark",
         std::string("\xff\xfe"
                     "A\0",
                     4),
         "unicode", "A"},
        {"Windows-only name unicodeFFFE is UTF-16BE", "\x4e\x2d", "unicodeFFFE", "\xd6\xd0"},
        {"Windows-only name ks_c_5601-1987", "\xf1\xe9", "ks_c_5601-1987", "\xd6\xd0"},
        {"GB2312 is read as the whole of code page 936", "\x81\x40", "GB2312", "\x81\x40"},
        // A character the set's table lacks is one "?", its trail byte no character of its own.
        {"big5 8140, which glibc's table lacks", "\x81\x40" "a", "big5", "?a"},
        {"big5: a lead byte before a byte that is no trail byte", "\x81\x30", "big5", "?0"},
        {"gb18030: a four-byte character GBK lacks (U+0080)", "\x81\x30\x81\x30" "a", "gb18030", "?a"},
        {"gb18030: U+20000, then a byte of its own", "\x95\x32\x82\x36" "@", "gb18030", "?@"},
        // A page labelled GBK often holds GB18030: its four-byte characters are one "?" each too.
        {"GBK: a four-byte character", "\x81\x30\x81\x30" "@", "GBK", "?@"},
        {"gb2312: a four-byte character before a digit", "\x95\x32\x82\x36" "0", "gb2312", "?0"},
        {"a UTF-16 character cut off at the end", std::string("A\0\x2d", 3), "unicode", "A?"},
        {"empty input", "", "utf-8", ""},
        // Ill-formed UTF-8 is one "?" per maximal subpart, as the code-page
        // converter reads it and as Python's decode('utf-8', 'replace') gives.
        {"a zero inside a run of ASCII ends the text", std::string("abcdefghij\0klmnopqr", 20), "utf-8",
         "abcdefghij"},
        {"an overlong form", "\xc0\xaf\xe0\x80\xaf", "utf-8", "?????"},
        {"an encoded surrogate", "\xed\xa0\x80", "utf-8", "???"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "utf-8", "????"},
        {"a tag character, which iconv drops", "a\xf3\xa0\x81\x81" "b", "utf-8", "ab"},
        {"a byte order mark after the start is a character GBK lacks", "a\xef\xbb\xbf" "b", "utf-8", "a?b"},
        {"the euro sign is the single byte 0x80", "\xe2\x82\xac", "utf8", "\x80"},
        {"a sign from the Latin-1 supplement", "\xc2\xa4", "utf-8", "\xa1\xe8"},
        // A letter and a combining mark become the precomposed letter, as in
        // the code-page converter (A8A6 is é, from Perl's Encode).
        {"e and U+0301 in UTF-8", "cafe\xcc\x81!", "utf-8", "caf\xa8\xa6!"},
        {"the letter ends a run of ASCII taken eight bytes at a time", "abcdefge\xcc\x81", "utf-8", "abcdefg\xa8\xa6"},
        {"e and U+0301 in UTF-16", std::string("e\0\x01\x03", 4), "unicode", "\xa8\xa6"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::optional<Text> decoded = DecodeToCp936(c.bytes, c.charset);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.expected);
        // The same over the bytes' own buffer.
        Text text = c.bytes;
        EXPECT_TRUE(DecodeToCp936InPlace(text, c.charset));
        EXPECT_EQ(text, c.expected);
    }
}

// Over whole ranges of each double-byte set: every pair (and for gb18030
// every four-byte sequence of its first 40,000) that the reference reads as
// one character comes out as one character of code page 936, and as the
// reference's own character unless it is "?". References: Perl's Encode
// (cp950, cp949, cp932: how Windows reads big5, euc-kr and shift_jis) and
// Python's gb18030 codec, run here at test time.
TEST(CharsetDecoder, EveryCharacterOfADoubleByteSetIsOneCharacter) {
    const std::string python4 =
        "python3 -c \"\nfor a in range(0x81, 0x85):\n for b in range(0x30, 0x3a):\n"
        "  for c in range(0x81, 0xff):\n   for d in range(0x30, 0x3a):\n"
        "    x = bytes([a, b, c, d]).decode('gb18030', 'ignore')\n"
        "    print(bytes([a, b, c, d]).hex(), '%04X' % ord(x)) if len(x) == 1 else None\n"
        "for a in range(0x81, 0xff):\n for b in range(0x40, 0xff):\n"
        "  x = bytes([a, b]).decode('gb18030', 'ignore')\n"
        "  print(bytes([a, b]).hex(), '%04X' % ord(x)) if len(x) == 1 and b != 0x7f else None\n\"";
    const struct {
        const char* charset;
        std::string reference;
    } sets[] = {
        {"big5", test::PerlSingleAndDoubleBytes("cp950")},
        {"euc-kr", test::PerlSingleAndDoubleBytes("cp949")},
        {"shift_jis", test::PerlSingleAndDoubleBytes("cp932")},
        {"gb18030", python4},
    };
    for (const auto& set : sets) {
        SCOPED_TRACE(set.charset);
        const auto table = test::ReadReferenceTable(set.reference);
        ASSERT_TRUE(table.has_value()) << "the reference did not run";
        ASSERT_GT(table->size(), 5000u);
        std::string input;
        for (const test::ReferenceCharacter& c : *table) input += c.bytes + "\n";
        const std::optional<Text> decoded = DecodeToCp936(input, set.charset);
        ASSERT_TRUE(decoded.has_value());
        std::size_t at = 0;
        for (const test::ReferenceCharacter& c : *table) {
            const std::size_t end = decoded->find('\n', at);
            ASSERT_NE(end, Text::npos);
            const Text line = decoded->substr(at, end - at);
            at = end + 1;
            const std::u16string units = Cp936ToUtf16(line);
            ASSERT_EQ(units.size(), 1u) << "bytes " << testing::PrintToString(c.bytes) << " gave " << line;
            // glibc reads gb18030 as of 2000, Python as of 2005, which moved
            // ḿ from U+E7C7 to U+1E3F; code page 936 holds it as A8BC at U+E7C7.
            const bool ofTheOlderTable = c.bytes == "\x81\x35\xF4\x37" && line == "\xA8\xBC";
            if (line != "?" && !ofTheOlderTable) {
                EXPECT_EQ(static_cast<char32_t>(units[0]), c.codePoint) << testing::PrintToString(c.bytes);
            }
        }
        EXPECT_EQ(at, decoded->size());
    }
}

// ASCII is taken several bytes at a time: runs of every length between
// Chinese characters, at every alignment, come through whole.
TEST(CharsetDecoder, Utf8RunsOfEveryLengthDecodeWhole) {
    std::string bytes;
    std::string expected;
    for (int run = 0; run <= 20; ++run) {
        bytes += "\xe4\xb8\xad";  // 中
        expected += "\xd6\xd0";
        for (int k = 0; k < run; ++k) {
            bytes += static_cast<char>('a' + k);
            expected += static_cast<char>('a' + k);
        }
        SCOPED_TRACE(run);
        EXPECT_EQ(DecodeToCp936(bytes, "utf-8"), expected);
        Text text = bytes;
        ASSERT_TRUE(DecodeToCp936InPlace(text, "utf-8"));
        EXPECT_EQ(text, expected);
    }
}

TEST(CharsetDecoder, UnknownSetsAreReported) {
    for (const char* charset : {"x-none", "", "utf-8//TRANSLIT", "utf-8,latin1", "_autodetect"}) {
        SCOPED_TRACE(charset);
        EXPECT_EQ(DecodeToCp936("abc", charset), std::nullopt);
        Text text = "abc\xe4\xb8\xad";
        EXPECT_FALSE(DecodeToCp936InPlace(text, charset));
        EXPECT_EQ(text, "abc\xe4\xb8\xad");  // left as it was
    }
}

TEST(CharsetDecoder, LongInputCrossesChunkBoundariesIntact) {
    // Multi-byte characters straddle the decoder's internal chunks.
    std::string bytes;
    std::string expected;
    for (int i = 0; i < 200000; ++i) {
        bytes += (i % 7 == 0) ? "x" : "\xe4\xb8\xad";
        expected += (i % 7 == 0) ? "x" : "\xd6\xd0";
    }
    EXPECT_EQ(DecodeToCp936(bytes, "utf-8"), expected);
}

}  // namespace
}  // namespace ardelon::platform
