// SPDX-License-Identifier: MIT
// Code page 936 to UTF-16 bytes and back. Expected bytes come from
// `printf 'A中' | iconv -t UTF-16LE | xxd` and `printf '中' | iconv -t CP936 | xxd`.
#include "web/WideText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ardelon {
namespace {

// Checks the two conversions between code page 936 text and UTF-16LE bytes, first against literal
// bytes and then against each other. The two table tests fix the byte layout, the terminator rules
// and the "?" substitution in each direction. The two round-trip tests send text through
// TextToWide and feed the result to WideToText, which catches a mapping that differs between the
// directions but says nothing about which side is wrong. The tables therefore have to stay
// literal, not computed by the functions under test.
TEST(TextToWide, ByteLayout) {
    struct Case {
        const char* why;
        std::string text;
        std::optional<bool> noTerminator;
        ByteSet expected;
    };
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
    // SCOPED_TRACE adds the row's `why` to a failure, and EXPECT rather than ASSERT lets the
    // remaining rows run after one fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TextToWide(c.text, c.noTerminator), c.expected);
    }
}

// The end of the text is a zero unit at an even offset, or the end of the bytes. {0x00, 0x4E}
// holds a zero byte but is the single unit 0x4E00, so a byte-wise search for zero would fail that
// row.
TEST(WideToText, UnitsUpToTheFirstZero) {
    struct Case {
        const char* why;
        ByteSet wide;
        std::string expected;
    };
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
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const Text text{static_cast<char>(lead), static_cast<char>(trail)};
            const ByteSet wide = TextToWide(text);
            // Has to be an ASSERT: the next line reads wide[0] and wide[1], which an empty result
            // does not have.
            ASSERT_FALSE(wide.empty());
            // Both bytes are compared because 0x3F alone may be the low byte of a real character:
            // U+4E3F is stored as 3F 4E.
            if (wide[0] == '?' && wide[1] == 0) continue;
            // One two-byte unit plus the two-byte terminator.
            ASSERT_EQ(wide.size(), 4u) << lead << ' ' << trail;
            EXPECT_EQ(WideToText(wide), text) << lead << ' ' << trail;
            // Without this count the test would pass even if every pair turned into "?" and was
            // skipped.
            ++checked;
        }
    }
    // GBK defines 21886 double-byte characters; most of them must have been seen.
    EXPECT_GT(checked, 21000);
}

TEST(WideText, MixedTextRoundTrip) {
    const std::string texts[] = {"abc", "Set-Cookie: sid=1", "\xD6\xD0\xCE\xC4 x\xA1\xA1y\r\n", "\x80"};
    for (const std::string& text : texts) {
        // The first call leaves the terminator on and the second leaves it off; WideToText must
        // give the same text for both.
        EXPECT_EQ(WideToText(TextToWide(text)), text);
        EXPECT_EQ(WideToText(TextToWide(text, true)), text);
    }
}

}  // namespace
}  // namespace ardelon
