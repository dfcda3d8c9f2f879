// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "common/Types.h"

namespace ardelon {

// Helpers that pull cookies out of response header lines and fold the cookies
// a response sets into a cookie list: items name=value joined by "; ". Letter
// case always matters unless a routine says otherwise. Pure functions, except
// that MergeCookies rewrites its two arguments.

// The text between the end of the first `leftMarker` found from `start`
// (omitted: 1) and the first `rightMarker` after it; the empty text when
// either marker is missing. In both markers the quote marker "#引号" stands for
// a double quote. With `ignoreCase` true (omitted: false) the markers match
// A-Z and a-z in either case. An empty right marker always gives the empty
// text: a search for the empty text yields 1, never a position after the left
// marker.
Text TextBetween(const Text& text, const Text& leftMarker, const Text& rightMarker,
                 std::optional<int> start = std::nullopt, std::optional<bool> ignoreCase = std::nullopt);

// Merges the cookies a response set (`newCookies`) into the earlier list
// (`cookies`). Both arguments first lose every half- and full-width space, and
// keep that form. The result, also left in `cookies`: the new items in their
// order, then the earlier items whose names the new ones do not set (of
// several with one name only the first), without the items ending in
// "=deleted", with exact repeats dropped, joined by "; ".
Text MergeCookies(Text& cookies, Text& newCookies);

// The name of a cookie item: the part before its first "=" (the whole item
// when it has none), trimmed of spaces at both ends.
Text CookieName(const Text& item);

// True when the CookieName of some element of `list` equals `name` exactly.
bool HasCookieName(const TextArray& list, const Text& name);

// `text` split at `separator` and joined again with every part after its
// first exact occurrence left out.
Text DropRepeatedParts(const Text& text, const Text& separator);

// The 1-based index of the first element of `list` equal to `text` byte for
// byte, or -1.
int IndexInTextArray(const TextArray& list, const Text& text);

}  // namespace ardelon
