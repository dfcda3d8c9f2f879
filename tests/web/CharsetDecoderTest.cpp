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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::optional<Text> decoded = DecodeToCp936(c.bytes, c.charset);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, c.expected);
    }
}

TEST(CharsetDecoder, UnknownSetsAreReported) {
    for (const char* charset : {"x-none", "", "utf-8//TRANSLIT", "utf-8,latin1", "_autodetect"}) {
        SCOPED_TRACE(charset);
        EXPECT_EQ(DecodeToCp936("abc", charset), std::nullopt);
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
