// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "common/Types.h"

namespace ardelon::platform {

// The program's one converter between code page 936 (GBK) and Unicode. Every
// function is pure and may run on any thread.
//
// Code page 936 is the vendor's: glibc's CP936 with the user-defined areas and
// the other characters mapped to private-use code points (AAA1 <-> U+E000,
// FF <-> U+F8F5), so every character of it makes the round trip.
// Bytes that form no character of code page 936 become U+003F ('?'), one per
// character: a lead byte with a trail byte is one. Unicode characters that
// code page 936 cannot hold become the byte '?', one per character; a base
// character followed by a combining one becomes their precomposed character
// where code page 936 holds it. UTF-16 made from code page 936 is always valid
// (no unpaired surrogate). UTF-8 is read with the rule of Utf8Decode.h.

std::u16string Cp936ToUtf16(std::string_view gbk);
// The same units written to `out`, which has room for gbk.size() units (a
// unit never takes less than one byte); yields the number written. For large
// texts: one pass, and room that no unit fills costs no memory.
std::size_t Cp936ToUtf16(std::string_view gbk, char16_t* out);
// The number of units Cp936ToUtf16 makes of `gbk`, without making them.
std::size_t Cp936UnitCount(std::string_view gbk);
Text Utf16ToCp936(std::u16string_view utf16);
// The number of bytes (1 or 2) of the character at the start of `gbk` as the
// conversion to UTF-16 reads it; 0 for the empty text. 0x80 is one byte.
std::size_t Cp936CharacterLength(std::string_view gbk);

std::string Cp936ToUtf8(std::string_view gbk);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Each maximal subpart of an ill-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
Text Utf8ToCp936(std::string_view utf8);

// A program text constant written readably in UTF-8 source, as GBK bytes.
// This is the one way Chinese constants reach the program.
inline Text Gbk(std::string_view utf8) { return Utf8ToCp936(utf8); }

}  // namespace ardelon::platform
