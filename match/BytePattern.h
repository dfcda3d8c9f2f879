// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace ardelon {

// Whether `pattern` (program text) finds, over the bytes of a code page 936
// subject, exactly the matches and groups it finds over the subject's UTF-16
// units: the same ones, in the same order, each at the byte offsets of its
// characters; with or without letter case, multi-line and global alike.
//
// The rule rests on three facts of code page 936 as the program decodes it:
// a byte below 0x40 is never part of a double-byte character (trail bytes are
// 0x40-0xFE), so it always stands for itself; every other byte below 0x80 is
// its own character where a character starts; and no byte sequence decodes to
// a character below 0x80 other than its own byte, except "?", which stands for
// every sequence that forms no character. Hence the pattern qualifies when:
//
// - it is ASCII without "?" as a character to match, and uses only literal
//   characters, classes of ASCII characters without escapes, ".", "\d", "\s",
//   "\w", "\D", "\S", "\n", "\r", "\t", escaped punctuation, "^", "$", and
//   groups "(...)" and "(?:...)" that are not repeated; no alternation, no
//   other "(?" construct, no back reference, no possessive quantifier;
// - every place between two of its items is known to lie between two
//   characters on any path that matches: the place before and after an item
//   that consumes at least one character below 0x40 (a "low" item), or a "^"
//   or "$"; and the place after an item that matches ASCII characters only,
//   when the place before it is known;
// - each item of ASCII characters (a letter may match a trail byte) starts at
//   a known place;
// - each item that matches any character but some low ones (".", "\D", "\S",
//   "[^...]" of low characters) is repeated by "*" or "+" (lazy or not) and
//   both its places are known: over the bytes between two characters it
//   then takes exactly what it takes over their units, and the places inside
//   a character that the byte search also tries all fail;
// - the end of the pattern is a known place.
bool RunsOverBytes(std::string_view pattern);

}  // namespace ardelon
