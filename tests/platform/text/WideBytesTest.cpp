// SPDX-License-Identifier: MIT
// UTF-16 low byte first, both ways, and code page 936 texts to those bytes and
// back. Expected bytes from
// `python3 -c "print('中😀'.encode('utf-16-le').hex(' '))"`: 2d 4e 3d d8 00 de,
// `printf 'A中' | iconv -t UTF-16LE | xxd` and `printf '中' | iconv -t CP936 | xxd`.
#include "platform/text/WideBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ardelon::platform {
namespace {

// Checks the conversions between UTF-16 bytes, UTF-16 units and code page 936 text, first against
// fixed bytes and then against each other. The table tests loop over their rows, and the trace
// text names the row that failed. UnitsOfWide and WideOfUnits are tested on bare units, TextToWide
// and WideToText on whole texts, where terminators, zero bytes and unmappable characters matter.
// The last two tests feed TextToWide's result into WideToText, so an error that cancels out over
// both directions has to be caught by the tables.
TEST(WideBytes, UnitsOfWideStopsWhereTold) {
    const struct {
        const char* why;
        ByteSet wide;
        // Counts units, not bytes: a limit of 2 on the six bytes of "abc" gives "ab", which takes
        // up four of them.
        std::size_t limit;
        bool stopAtZero;
        std::u16string expected;
    } cases[] = {
        {"low byte first", {0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}, SIZE_MAX, true, u"中😀"},
        {"an odd last byte is no unit", {'a', 0, 'b'}, SIZE_MAX, true, u"a"},
        {"the first zero unit ends it", {'a', 0, 0, 0, 'b', 0}, SIZE_MAX, true, u"a"},
        {"a zero byte inside a unit is no zero unit",
         {0x00, 0x4E, 'b', 0},
         SIZE_MAX,
         true,
         u"\u4E00"
         u"b"},
        {"zero units kept when asked", {'a', 0, 0, 0, 'b', 0}, SIZE_MAX, false, std::u16string(u"a\0b", 3)},
        {"at most the limit", {'a', 0, 'b', 0, 'c', 0}, 2, false, u"ab"},
        {"nothing", {}, SIZE_MAX, true, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(UnitsOfWide(c.wide, c.limit, c.stopAtZero), c.expected);
    }
}

// The terminator is one whole zero unit, so two bytes, and it is written for an empty input too.
// TextToWide differs here: it gives no bytes at all for an empty text.
TEST(WideBytes, WideOfUnitsWritesLowByteFirstAndTheTerminatorOnRequest) {
    // U+1F600 lies above U+FFFF and takes two units, D83D and DE00, so these two characters become
    // six bytes.
    EXPECT_EQ(WideOfUnits(u"中😀", false), (ByteSet{0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(WideOfUnits(u"a", true), (ByteSet{'a', 0, 0, 0}));
    EXPECT_EQ(WideOfUnits(u"", true), (ByteSet{0, 0}));
    EXPECT_EQ(WideOfUnits(u"", false), ByteSet());
}

TEST(TextToWide, ByteLayout) {
    struct Case {
        const char* why;
        std::string text;
        // Left unset it acts like false and the terminator is written: "A" gives 41 00 00 00,
        // against 41 00 when it is true.
        std::optional<bool> noTerminator;
        ByteSet expected;
    };
    // Rows with a zero byte inside pass the length to std::string, because a bare literal would be
    // cut at that zero and the row would test nothing. In the "\xD6 " row the space (0x20) is too
    // low to be a second byte, so it stays a character of its own after the "?".
    const Case cases[] = {
        {"empty text gives no bytes", "", std::nullopt, {}},
        {"empty text gives no terminator either", "", true, {}},
        {"one unit and the terminator", "A", std::nullopt, {0x41, 0x00, 0x00, 0x00}},
        {"terminator kept when noTerminator is false", "A", false, {0x41, 0x00, 0x00, 0x00}},
        {"no terminator", "A", true, {0x41, 0x00}},
        {"double-byte character, low byte first", "\xD6\xD0", std::nullopt, {0x2D, 0x4E, 0x00, 0x00}},
        {"mixed text", "A\xD6\xD0", true, {0x41, 0x00, 0x2D, 0x4E}},
        {"0x80 is the euro sign", "\x80", true, {0xAC, 0x20}},
        {"the text ends at its first zero byte", std::string("A\0B", 3), std::nullopt, {0x41, 0x00, 0x00, 0x00}},
        {"a text starting with zero is the empty text", std::string("\0B", 2), std::nullopt, {}},
        {"a lead byte before a byte that cannot follow it becomes ?", "\xD6 ", true, {0x3F, 0x00, 0x20, 0x00}},
        {"a lone lead byte at the end becomes ?", "A\xD6", true, {0x41, 0x00, 0x3F, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TextToWide(c.text, c.noTerminator), c.expected);
    }
}

TEST(WideToText, UnitsUpToTheFirstZero) {
    struct Case {
        const char* why;
        ByteSet wide;
        std::string expected;
    };
    // Bytes are taken in pairs before the zero test, so 00 4E is the unit 4E00 and comes out as D2
    // BB instead of ending the text.
    const Case cases[] = {
        {"with terminator", {0x41, 0x00, 0x2D, 0x4E, 0x00, 0x00}, "A\xD6\xD0"},
        {"without terminator", {0x41, 0x00, 0x2D, 0x4E}, "A\xD6\xD0"},
        {"a zero unit inside ends the text", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, "A"},
        {"odd last byte ignored", {0x41, 0x00, 0x42}, "A"},
        {"odd last byte after a full character", {0x41, 0x00, 0x2D, 0x4E, 0x00}, "A\xD6\xD0"},
        {"empty byte set", {}, ""},
        {"a single byte is no unit", {0x41}, ""},
        {"a zero byte that is only half a unit does not end the text", {0x00, 0x4E}, "\xD2\xBB"},
        {"euro sign", {0xAC, 0x20}, "\x80"},
        {"a unit code page 936 lacks becomes ?", {0x01, 0x0E, 0x41, 0x00}, "?A"},
        {"a lone surrogate becomes ?", {0x00, 0xD8, 0x41, 0x00}, "?A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(WideToText(c.wide), c.expected);
    }
}

TEST(WideText, EveryDoubleByteCharacterSurvivesTheRoundTrip) {
    // Every character code page 936 defines must come back byte for byte; the
    // pairs that define none turn into "?" on the way out and are left aside.
    int checked = 0;
    // 126 lead bytes times 190 trail bytes (0x40 to 0xFE without 0x7F) make 23940 pairs to try.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const Text text{static_cast<char>(lead), static_cast<char>(trail)};
            const ByteSet wide = TextToWide(text);
            // Must stop the test here, since the next line reads wide[0] and wide[1].
            ASSERT_FALSE(wide.empty());
            if (wide[0] == '?' && wide[1] == 0) continue;
            // One unit and the terminator: a pair read as two characters would give six bytes and
            // fail here.
            ASSERT_EQ(wide.size(), 4u) << lead << ' ' << trail;
            EXPECT_EQ(WideToText(wide), text) << lead << ' ' << trail;
            // Counted so that the test cannot pass by skipping: if each pair turned into "?",
            // nothing would be compared, and the check after the loops would fail.
            ++checked;
        }
    }
    // GBK defines 21886 double-byte characters; most of them must have been seen.
    EXPECT_GT(checked, 21000);
}

TEST(WideText, MixedTextRoundTrip) {
    const std::string texts[] = {"abc", "Set-Cookie: sid=1", "\xD6\xD0\xCE\xC4 x\xA1\xA1y\r\n", "\x80"};
    for (const std::string& text : texts) {
        EXPECT_EQ(WideToText(TextToWide(text)), text);
        // Without a terminator WideToText has to stop at the end of the bytes, so both ways of
        // ending a text are covered.
        EXPECT_EQ(WideToText(TextToWide(text, true)), text);
    }
}

}  // namespace
}  // namespace ardelon::platform
