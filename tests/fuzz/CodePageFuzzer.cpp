// SPDX-License-Identifier: MIT
// The code-page conversions on arbitrary bytes. The input is read twice: as
// code-page-936 bytes, and as UTF-16 units stored low byte first. Round trips
// are required where the text is valid, which is decided here without the
// converter: the byte structure of code page 936, and no "?" that the
// converter had to put in.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/TextOps.h"
#include "platform/text/CodePage.h"
#include "platform/text/WideBytes.h"
#include "tests/fuzz/FuzzInput.h"

namespace ardelon {

using platform::TextToWide;
using platform::WideToText;
namespace {

// Single bytes 0x00..0x80 and 0xFF (the euro sign and a private-use
// character), or a lead byte 0x81..0xFE followed by a trail byte 0x40..0xFE
// other than 0x7F: every such pair is a character of the vendor's table.
bool WellFormedCp936(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b <= 0x80 || b == 0xFF) {
            i += 1;
            continue;
        }
        if (i + 1 >= bytes.size()) return false;
        const auto t = static_cast<unsigned char>(bytes[i + 1]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
        i += 2;
    }
    return true;
}

template <typename Units>
size_t QuestionMarks(const Units& units) {
    return static_cast<size_t>(std::count(units.begin(), units.end(), '?'));
}

bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// UTF-16 without lone surrogates to UTF-8, written out by hand as a second
// route to compare the converter's UTF-8 output with.
std::string Utf8Of(std::u16string_view units) {
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        uint32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

ByteSet LowByteFirst(std::u16string_view units) {
    ByteSet bytes;
    for (char16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

void CheckFromCp936(std::string_view bytes) {
    const std::u16string units = platform::Cp936ToUtf16(bytes);
    // Every character takes at least one byte, and code page 936 holds
    // nothing beyond the basic plane.
    FUZZ_REQUIRE(units.size() <= bytes.size());
    FUZZ_REQUIRE(std::none_of(units.begin(), units.end(), IsSurrogate));
    // Through UTF-16 or straight to UTF-8: the same characters.
    const std::string utf8 = platform::Cp936ToUtf8(bytes);
    FUZZ_REQUIRE(utf8 == Utf8Of(units));

    if (WellFormedCp936(bytes) && QuestionMarks(units) == QuestionMarks(bytes)) {
        FUZZ_REQUIRE(platform::Utf16ToCp936(units) == bytes);
        FUZZ_REQUIRE(platform::Utf8ToCp936(utf8) == bytes);
    }
}

void CheckWideText(std::string_view bytes) {
    // A text ends at its first zero byte.
    const Text text(bytes.substr(0, bytes.find('\0')));
    const ByteSet wide = TextToWide(text);
    const ByteSet bare = TextToWide(text, true);
    if (text.empty()) {
        FUZZ_REQUIRE(wide.empty() && bare.empty());
        return;
    }
    const std::u16string units = platform::Cp936ToUtf16(text);
    ByteSet expected = LowByteFirst(units);
    FUZZ_REQUIRE(bare == expected);
    expected.insert(expected.end(), {0, 0});
    FUZZ_REQUIRE(wide == expected);

    const Text back = WideToText(wide);
    FUZZ_REQUIRE(back == WideToText(bare));
    ByteSet odd = wide;
    odd.push_back(0x41);
    FUZZ_REQUIRE(WideToText(odd) == back);
    if (WellFormedCp936(text) && QuestionMarks(units) == QuestionMarks(text)) FUZZ_REQUIRE(back == text);
}

void CheckFromUtf16(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    const Text text = platform::Utf16ToCp936(units);
    FUZZ_REQUIRE(WellFormedCp936(text));
    // What the encoder wrote reads back to the same text; characters that
    // code page 936 holds come back as they were, unless a base and a
    // combining mark became one precomposed character.
    const std::u16string back = platform::Cp936ToUtf16(text);
    FUZZ_REQUIRE(platform::Utf16ToCp936(back) == text);
    if (QuestionMarks(text) == QuestionMarks(units) && back.size() == units.size()) FUZZ_REQUIRE(back == units);

    // A byte set read as UTF-16 ends at its first zero unit; an odd last byte is part of none.
    const ByteSet wide(bytes.begin(), bytes.end());
    const std::u16string_view untilZero = std::u16string_view(units).substr(0, units.find(u'\0'));
    FUZZ_REQUIRE(WideToText(wide) == platform::Utf16ToCp936(untilZero));
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFromCp936(bytes);
    CheckWideText(bytes);
    CheckFromUtf16(bytes);
    return 0;
}
