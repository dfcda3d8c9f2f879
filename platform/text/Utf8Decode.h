// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace ardelon::platform {

// One step of the program's one UTF-8 decoder, used wherever UTF-8 is read.
// `length` bytes were read from `at` (with `left` bytes from there, at least
// one). When `valid`, they are the character `c`; else they are one maximal
// subpart of an ill-formed sequence (the longest start of a well-formed
// sequence there, at least one byte), which stands for one replacement, as
// the Unicode standard recommends and browsers do: ED A0 80 (a surrogate) is
// three, E6 97 cut off before its third byte is one. Well-formed means no
// overlong form, no surrogate, nothing beyond U+10FFFF.
struct Utf8Step {
    std::size_t length;
    char32_t c;
    bool valid;
};

inline Utf8Step DecodeUtf8Step(const unsigned char* at, std::size_t left) {
    const unsigned char b = at[0];
    if (b < 0x80) return {1, b, true};
    std::size_t need = 0;
    char32_t c = 0;
    unsigned char low = 0x80;  // the range of the second byte
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        need = 2;
        c = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 3;
        c = b & 0x0Fu;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 4;
        c = b & 0x07u;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return {1, 0, false};
    }
    for (std::size_t k = 1; k < need; ++k) {
        const unsigned char lo = k == 1 ? low : 0x80;
        const unsigned char hi = k == 1 ? high : 0xBF;
        if (k >= left || at[k] < lo || at[k] > hi) return {k, 0, false};
        c = c << 6 | (at[k] & 0x3Fu);
    }
    return {need, c, true};
}

}  // namespace ardelon::platform
