// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "common/Types.h"

namespace ardelon {

// True when `byte` starts a double-byte character of code page 936.
inline bool IsLeadByte(unsigned char byte) { return byte >= 0x80; }

// Forward search. A start omitted or below 1 counts as 1; a start beyond the
// end yields -1. Returns the 1-based position of the first occurrence at or
// after the start. With ignoreCase, A-Z and a-z match either case (ASCII
// only; the second byte of a double-byte character is always compared
// exactly). Characters are walked from the start, which is taken to begin a
// character, and a double-byte character is stepped over as one unit, so a
// match never begins on a trail byte. An empty sub-text yields 1 when at least
// one byte remains from the start, else -1.
int FindText(std::string_view text, std::string_view sub, std::optional<int> start = std::nullopt,
             bool ignoreCase = false);

// Replaces occurrences of `sub`, left to right without overlap, stepping over
// double-byte characters. Note the flag: caseSensitive set means exact bytes,
// clear means A-Z/a-z match either case (the opposite sense of FindText's
// flag). A start below 1 counts as 1. An empty text or sub-text, a start
// beyond the end, or a count of 0 or less leaves the text unchanged. An
// omitted count replaces every occurrence.
Text ReplaceText(std::string_view text, std::string_view sub, std::string_view replacement, bool caseSensitive,
                 int start = 1, std::optional<int> count = std::nullopt);

// Texts that are themselves written inside double-quoted texts spell a double
// quote as the marker "#引号" (GBK bytes 23 D2 FD BA C5); this puts the double
// quotes back, every marker exactly as written.
Text RestoreQuotes(std::string_view text);

// Splits at exact occurrences of `separator`, found on character boundaries
// as FindText finds them. Adjacent separators and a separator at the start
// each yield an empty part; a separator at the end yields no empty part after
// it; an empty text gives no parts; an empty separator gives the whole text as
// the one part.
TextArray SplitText(std::string_view text, std::string_view separator);

// Removes half-width (0x20) and full-width (0xA1 0xA1) spaces at both ends.
// A full-width space counts only as a whole character, not as the tail of one
// double-byte character and the lead of the next. Tabs, carriage returns and
// line feeds stay.
Text TrimSpaces(std::string_view text);

// Removes every half-width and full-width space.
Text RemoveAllSpaces(std::string_view text);

// Byte cuts. A count of 0 or less, or a middle start outside the text, yields
// the empty text; counts beyond the end are cut to the text. `start` is 1-based.
Text LeftText(std::string_view text, int count);
Text RightText(std::string_view text, int count);
Text MiddleText(std::string_view text, int start, int count);

// 0 for equal; otherwise negative or positive like memcmp. With
// caseSensitive clear, A-Z and a-z compare equal to each other.
int CompareText(std::string_view a, std::string_view b, bool caseSensitive);

// Decimal text: a minus sign for negative values, no leading zeros.
Text IntToText(int value);

// Leading white space (space, tab, CR, LF, VT, FF), an optional + or -, then
// digits, stopping at the first other byte (the full-width digits
// 0xA3 0xB0..0xA3 0xB9 count as digits). No digits give 0. Values beyond the
// 32-bit range are clamped.
int TextToInt(std::string_view text);

// A byte set read as text: its bytes up to the first zero byte.
Text BytesToText(const ByteSet& bytes);

// A text as a byte set: its bytes, without any terminator.
ByteSet TextToBytes(std::string_view text);

// Element `index` (1-based) of a text array; the empty text outside 1..size.
Text TextAt(const TextArray& list, int index);

}  // namespace ardelon
