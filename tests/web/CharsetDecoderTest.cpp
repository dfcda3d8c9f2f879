// SPDX-License-Identifier: MIT
// Re-decoding page bytes into code page 936. Source bytes and expected GBK
// bytes come from the iconv command line (`printf '中文' | iconv -t BIG5 | xxd`).
#include "platform/CharsetDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ardelon::platform {
namespace {

TEST(CharsetDecoder, KnownSetsBecomeGbk) {
    struct Case {
        const char* why;
        std::string bytes;
        std::string charset;
        std::string expected;
    };
    const Case cases[] = {
        {"utf-8", "a\xe4\xb8\xad\xe6\x96\x87", "utf-8", "a\xd6\xd0\xce\xc4"},
        {"letter case of the name does not matter", "\xe4\xb8\xad", "UTF-8", "\xd6\xd0"},
        {"a UTF-8 byte order mark is dropped", "\xef\xbb\xbf\xe4\xb8\xad", "utf-8", "\xd6\xd0"},
        {"a character GBK lacks becomes ?", "<\xf0\x9f\x98\x80>", "utf-8", "<?>"},
        {"a byte that starts no character becomes ?",
         "a\xff"
         "b",
         "utf-8", "a?b"},
        {"a character cut off at the end becomes ?", "a\xe4\xb8", "utf-8", "a??"},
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
        {"empty input", "", "utf-8", ""},
        // UTF-8 exactly as iconv reads it: what it refuses is a "?" per byte.
        {"a zero inside a run of ASCII ends the text", std::string("abcdefghij\0klmnopqr", 20), "utf-8",
         "abcdefghij"},
        {"an overlong form", "\xc0\xaf\xe0\x80\xaf", "utf-8", "?????"},
        {"an encoded surrogate", "\xed\xa0\x80", "utf-8", "???"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "utf-8", "????"},
        {"a tag character, which iconv drops", "a\xf3\xa0\x81\x81" "b", "utf-8", "ab"},
        {"a byte order mark after the start is a character GBK lacks", "a\xef\xbb\xbf" "b", "utf-8", "a?b"},
        {"the euro sign is the single byte 0x80", "\xe2\x82\xac", "utf8", "\x80"},
        {"a sign from the Latin-1 supplement", "\xc2\xa4", "utf-8", "\xa1\xe8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::optional<Text> decoded = DecodeToCp936(c.bytes, c.charset);
        // The value is dereferenced next, so a refused charset has to stop the test here.
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.expected);
        // The same over the bytes' own buffer.
        Text text = c.bytes;
        // Both entry points must agree on every row, including those where the result is shorter
        // than the input.
        EXPECT_TRUE(DecodeToCp936InPlace(text, c.charset));
        EXPECT_EQ(text, c.expected);
    }
}

// ASCII is taken several bytes at a time: runs of every length between
// Chinese characters, at every alignment, come through whole.
TEST(CharsetDecoder, Utf8RunsOfEveryLengthDecodeWhole) {
    // Never cleared between rounds: each round decodes all earlier runs again plus one more. The
    // last input is 273 bytes, 21 Chinese characters of 3 bytes and 210 letters, and becomes 252
    // bytes of GBK.
    std::string bytes;
    std::string expected;
    // Run 0 puts two Chinese characters side by side. As the runs grow, their starts move through
    // all offsets modulo 8: 3, 6, 10, 15, 21, 28 and so on.
    for (int run = 0; run <= 20; ++run) {
        bytes += "\xe4\xb8\xad";  // 中
        expected += "\xd6\xd0";
        for (int k = 0; k < run; ++k) {
            // The longest run has 20 letters, 'a' to 't', all different, so a lost or swapped byte
            // shows.
            bytes += static_cast<char>('a' + k);
            expected += static_cast<char>('a' + k);
        }
        SCOPED_TRACE(run);
        EXPECT_EQ(DecodeToCp936(bytes, "utf-8"), expected);
        // A fresh copy, because decoding in place overwrites its input and `bytes` is needed for
        // the next round.
        Text text = bytes;
        ASSERT_TRUE(DecodeToCp936InPlace(text, "utf-8"));
        EXPECT_EQ(text, expected);
    }
}

TEST(CharsetDecoder, UnknownSetsAreReported) {
    // A known name with something added, such as "utf-8//TRANSLIT", is refused as a whole and not
    // cut back to the part that is known.
    for (const char* charset : {"x-none", "", "utf-8//TRANSLIT", "utf-8,latin1", "_autodetect"}) {
        SCOPED_TRACE(charset);
        // Even plain ASCII, which would come out the same in most sets, is not passed through
        // under an unknown name.
        EXPECT_EQ(DecodeToCp936("abc", charset), std::nullopt);
        // Holds a Chinese character so that a conversion begun before the refusal would change the
        // text.
        Text text = "abc\xe4\xb8\xad";
        EXPECT_FALSE(DecodeToCp936InPlace(text, charset));
        EXPECT_EQ(text, "abc\xe4\xb8\xad");  // left as it was
    }
}

TEST(CharsetDecoder, LongInputCrossesChunkBoundariesIntact) {
    // Multi-byte characters straddle the decoder's internal chunks.
    std::string bytes;
    std::string expected;
    // The pattern repeats every 19 bytes, one "x" and six characters of 3 bytes. 19 shares no
    // factor with a power of two, so chunk ends of such a size fall at changing places within a
    // character. In all 542856 bytes go in and 371428 come out.
    for (int i = 0; i < 200000; ++i) {
        bytes += (i % 7 == 0) ? "x" : "\xe4\xb8\xad";
        expected += (i % 7 == 0) ? "x" : "\xd6\xd0";
    }
    EXPECT_EQ(DecodeToCp936(bytes, "utf-8"), expected);
}

}  // namespace
}  // namespace ardelon::platform
