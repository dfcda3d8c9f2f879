// SPDX-License-Identifier: MIT
// UTF-16 low byte first, both ways. Expected bytes from
// `python3 -c "print('中😀'.encode('utf-16-le').hex(' '))"`: 2d 4e 3d d8 00 de.
#include "platform/text/WideBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ardelon::platform {
namespace {

TEST(WideBytes, UnitsOfWideStopsWhereTold) {
    const struct {
        const char* why;
        ByteSet wide;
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

TEST(WideBytes, WideOfUnitsWritesLowByteFirstAndTheTerminatorOnRequest) {
    EXPECT_EQ(WideOfUnits(u"中😀", false), (ByteSet{0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(WideOfUnits(u"a", true), (ByteSet{'a', 0, 0, 0}));
    EXPECT_EQ(WideOfUnits(u"", true), (ByteSet{0, 0}));
    EXPECT_EQ(WideOfUnits(u"", false), ByteSet());
}

}  // namespace
}  // namespace ardelon::platform
