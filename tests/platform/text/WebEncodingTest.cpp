// SPDX-License-Identifier: MIT
// Pages decoded straight into UTF-8 as browsers decode them, the Encoding
// Standard's labels, and queries written in a page's encoding.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/CharsetDecoder.h"
#include "platform/text/EncodingLabels.h"

namespace ardelon::platform {
namespace {

// Labels as pages write them, and the encoding the Encoding Standard's table
// (WHATWG, its section "Names and labels") gives each; "" for none.
TEST(WebEncodingTest, LabelsAreReadByTheEncodingStandardsTable) {
    struct Case {
        const char* label;
        const char* encoding;
    };
    const Case cases[] = {
        {"utf-8", "UTF-8"},
        {" UTF8 ", "UTF-8"},
        {"latin1", "windows-1252"},
        {"ISO-8859-1", "windows-1252"},
        {"ascii", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"gb2312", "GBK"},
        {"GBK", "GBK"},
        {"gb18030", "gb18030"},
        {"shift_jis", "Shift_JIS"},
        {"sjis", "Shift_JIS"},
        {"windows-31j", "Shift_JIS"},
        {"euc-kr", "EUC-KR"},
        {"ks_c_5601-1987", "EUC-KR"},
        {"cp1251", "windows-1251"},
        {"iso-8859-9", "windows-1254"},
        {"tis-620", "windows-874"},
        {"koi8-r", "KOI8-R"},
        {"utf-16", ""},
        {"replacement", ""},
        {"bogus", ""},
        {"utf-8//TRANSLIT", ""},
        {"", ""},
        {"utf 8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<WebEncoding> found = EncodingForLabel(c.label);
        EXPECT_EQ(found ? std::string(found->name) : std::string(), c.encoding);
    }
}

// Expected UTF-8 from Python: bytes.decode(codec, "replace").encode("utf-8")
// with the codecs utf-8, cp936, gb18030, cp932, cp949, cp1251, cp1252; except
// GBK's lone 0x80, which Python's codec refuses and the Encoding Standard's
// gb18030 decoder reads as U+20AC.
TEST(WebEncodingTest, PagesAreDecodedStraightIntoUtf8) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"utf-8",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"utf-8",
         "\xEF\xBB\xBF"
         "ab",
         "ab"},  // the byte order mark is dropped
        {"utf-8", std::string("ab\0cd", 5), "ab"},
        {"gbk", "\xD6\xD0\x80", "\xE4\xB8\xAD\xE2\x82\xAC"},
        {"gb18030", "\x81\x30\x81\x30", "\xC2\x80"},
        {"sjis", "\x82\xA0", "\xE3\x81\x82"},
        {"sjis", "a\x82", "a\xEF\xBF\xBD"},  // cut off at the end
        {"euc-kr", "\xB0\xA1", "\xEA\xB0\x80"},
        {"windows-1251", "\xBF", "\xD1\x97"},
        {"latin1", "\x80\x8C", "\xE2\x82\xAC\xC5\x92"},  // windows-1252, not ISO 8859-1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.bytes);
        EXPECT_EQ(DecodeToUtf8(c.bytes, *EncodingForLabel(c.label)).bytes, c.utf8);
    }
}

// Whether a page's bytes are already its UTF-8 text, from Python:
// bytes.decode(codec).encode("utf-8") == bytes, with the byte order mark
// dropped and the text ending at a zero byte as a page's does.
TEST(WebEncodingTest, BytesThatDecodeToThemselvesAreToldWithoutDecoding) {
    struct Case {
        const char* label;
        std::string bytes;
        bool same;
    };
    const Case cases[] = {
        {"gbk", "<img src='a.jpg' />\r\n", true},
        {"gb18030", "abc~\x7F", true},
        {"gbk", "\xD6\xD0", false},  // 中
        {"gbk", "a\x80", false},     // the euro sign
        {"gbk", std::string("a\0b", 3), false},
        {"utf-8", "\xE4\xB8\xAD.jpg", true},  // 中, well-formed
        {"utf-8",
         "\xEF\xBB\xBF"
         "ab",
         false},
        {"utf-8", "a\xFF", false},
        {"utf-8", "\xE4\xB8", false},  // cut off
        {"utf-8", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.bytes);
        const WebEncoding encoding = *EncodingForLabel(c.label);
        EXPECT_EQ(DecodesToItself(c.bytes, encoding), c.same);
        if (c.same) {
            EXPECT_EQ(DecodeToUtf8(c.bytes, encoding).bytes, c.bytes);
        }
    }
}

// Expected from Python: urllib.parse.quote(text.encode(codec), safe=" &=")
// with the codecs cp1252, gb18030 and utf-8 (ASCII is left for the
// address's own escaping); a character the encoding lacks as the URL
// Standard's "percent-encode after encoding" writes it: "%26%23", its code
// point in decimal, "%3B".
TEST(WebEncodingTest, AQueryIsWrittenInThePagesEncoding) {
    struct Case {
        const char* label;
        const char* utf8;
        const char* query;
    };
    const Case cases[] = {
        {"windows-1252", "a b&c=\xC5\x92", "a b&c=%8C"},
        {"windows-1252", "\xED\x95\x9C", "%26%2354620%3B"},  // a character it lacks: "&#54620;"
        {"gbk", "\xE4\xB8\xAD", "%D6%D0"},
        {"utf-8", "\xED\x95\x9C", "%ED%95%9C"},
        {"windows-1252", "a\xFF", "a%3F"},  // ill-formed UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + c.utf8);
        EXPECT_EQ(EncodeQueryForUrl(c.utf8, *EncodingForLabel(c.label)), c.query);
    }
}

}  // namespace
}  // namespace ardelon::platform
