// SPDX-License-Identifier: MIT
// GBK and gb18030 pages decoded into UTF-8: every two-byte code as glibc's
// iconv decodes it, and the bytes around them (ASCII, four-byte characters,
// bytes that form none, the end of the text) as a browser reads them.
#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/text/CharsetDecoder.h"
#include "platform/text/EncodingLabels.h"

namespace ardelon::platform {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Expected UTF-8 from Python: bytes.decode("gb18030", "replace").encode(),
// except where noted: the byte order mark at the start is dropped, and 0x80
// is the euro sign (the Encoding Standard's gb18030 decoder).
TEST(GbDecodingTest, TheBytesAroundThePairsAreReadAsABrowserReadsThem) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string utf8;
    };
    const std::string zhong = "\xE4\xB8\xAD";  // 中, D6D0
    const std::string wen = "\xE6\x96\x87";    // 文, CEC4
    const Case cases[] = {
        {"nothing", "", ""},
        {"ASCII", "<img src='a.jpg' />\r\n", "<img src='a.jpg' />\r\n"},
        {"pairs among ASCII", "a\xD6\xD0z\xCE\xC4", "a" + zhong + "z" + wen},
        {"the euro sign (noted)", "\x80\xD6\xD0", "\xE2\x82\xAC" + zhong},
        {"0xFF",
         "a\xFF"
         "b",
         std::string("a") + kReplacement + "b"},
        {"a lead byte at the end", "\xD6\xD0\xD6", zhong + kReplacement},
        {"a lead byte before a space", "\x81 b", std::string(kReplacement) + " b"},
        {"a lead byte before 0x7F", "\xA1\x7F", std::string(kReplacement) + "\x7F"},
        {"a four-byte character",
         "a\x81\x30\x81\x30"
         "b",
         "a\xC2\x80"
         "b"},
        {"a four-byte character beyond the BMP", "\x90\x30\x81\x30", "\xF0\x90\x80\x80"},
        {"a lead byte and a digit that start nothing",
         "\x81\x30"
         "ab",
         std::string(kReplacement) + "0ab"},
        {"a four-byte character cut off at the end",
         "\x81\x30"
         "a",
         kReplacement},
        {"the byte order mark at the start (noted)",
         "\x84\x31\x95\x33"
         "ab",
         "ab"},
        {"the byte order mark after a character", "a\x84\x31\x95\x33", "a\xEF\xBB\xBF"},
        {"the byte order mark after a bad byte", "\xFF\x84\x31\x95\x33", std::string(kReplacement) + "\xEF\xBB\xBF"},
        {"the text ends at a zero byte", std::string("\xD6\xD0\0\xCE\xC4", 5), zhong},
        {"a zero byte after a lead byte", std::string("a\xD6\0b", 4), std::string("a") + kReplacement},
        {"a pair across a long run of ASCII", std::string(4095, 'a') + "\xD6\xD0" + std::string(4097, 'b'),
         std::string(4095, 'a') + zhong + std::string(4097, 'b')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeToUtf8(c.bytes, GbkEncoding()).bytes, c.utf8);
        EXPECT_EQ(DecodeToUtf8(c.bytes, *EncodingForLabel("gb18030")).bytes, c.utf8);
    }
}

// A page of megabytes: the text grows past any room made for it at first.
TEST(GbDecodingTest, APageOfManyPairsIsDecodedWhole) {
    std::string page;
    std::string utf8;
    for (int k = 0; k < 600000; ++k) {
        page += "\xD6\xD0\xCE\xC4";
        utf8 += "\xE4\xB8\xAD\xE6\x96\x87";
    }
    EXPECT_EQ(DecodeToUtf8(page, GbkEncoding()).bytes, utf8);
}

// The pair alone through glibc's iconv, GB18030 into UTF-8; one replacement
// where iconv refuses it (a pair of a lead and a trail byte stands for one
// character, whether or not the table has it).
std::string IconvPair(unsigned char lead, unsigned char trail) {
    const iconv_t cd = iconv_open("UTF-8", "GB18030");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 2;
    std::size_t outLeft = sizeof out;
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return kReplacement;
    return std::string(out, static_cast<std::size_t>(outPtr - out));
}

// Every two-byte code 0x8140..0xFEFE, each between two ASCII letters, and
// all of them again as one page.
TEST(GbDecodingTest, EveryTwoByteCodeDecodesAsIconvDecodesIt) {
    std::string page;
    std::string expected;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string bytes = std::string("A") + static_cast<char>(lead) + static_cast<char>(trail) + "B";
            const std::string utf8 =
                "A" + IconvPair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) + "B";
            char code[8];
            std::snprintf(code, sizeof code, "%02X%02X", lead, trail);
            EXPECT_EQ(DecodeToUtf8(bytes, GbkEncoding()).bytes, utf8) << code;
            page += bytes;
            expected += utf8;
        }
    }
    EXPECT_EQ(DecodeToUtf8(page, GbkEncoding()).bytes, expected);
}

}  // namespace
}  // namespace ardelon::platform
