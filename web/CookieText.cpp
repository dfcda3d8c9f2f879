// SPDX-License-Identifier: MIT
#include "web/CookieText.h"

#include "common/TextOps.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// A cookie that the server deleted: its item ends in these bytes.
constexpr std::string_view kDeletedEnd = "=deleted";

}  // namespace

Text TextBetween(const Text& text, const Text& leftMarker, const Text& rightMarker, std::optional<int> start,
                 std::optional<bool> ignoreCase) {
    const Text left = RestoreQuotes(leftMarker);
    const Text right = RestoreQuotes(rightMarker);
    const bool fold = ignoreCase.value_or(false);

    // Positions are 1-based and -1 means not found. With text "a=1;b" and markers "a=" and ";",
    // the left marker is at 1, `from` moves to 3, the right marker is at 4, and the one character
    // from 3 is "1".
    int from = FindText(text, left, start, fold);
    if (from == -1) return Text();
    from += static_cast<int>(left.size());
    int end = FindText(text, right, from, fold);
    if (end == -1) return Text();
    return MiddleText(text, from, end - from);
}

Text MergeCookies(Text& cookies, Text& newCookies) {
    cookies = RemoveAllSpaces(cookies);
    newCookies = RemoveAllSpaces(newCookies);

    const TextArray old = SplitText(cookies, ";");
    // Starting from the new items is what makes them win: an old item is added only if its name is
    // not there yet. New items are not checked against each other, so "a=1;a=2" keeps both.
    TextArray merged = SplitText(newCookies, ";");
    // The search sees the items appended before, so of several earlier items
    // with one name only the first is kept.
    for (const Text& item : old) {
        if (!HasCookieName(merged, CookieName(item))) merged.push_back(item);
    }

    cookies.clear();
    for (const Text& item : merged) {
        const Text ending = RightText(item, static_cast<int>(kDeletedEnd.size()));
        // Deleted items go only after the merge. A new "a=deleted" first keeps an old "a=1" out
        // and is then dropped itself, so the cookie disappears; filtering earlier would bring the
        // old value back.
        if (CompareText(ending, kDeletedEnd, true) == 0) continue;
        cookies += item;
        cookies += "; ";
    }
    // Takes off the separator after the last item. The size is cast before subtracting, so an
    // empty list gives -2 and not a huge unsigned number.
    cookies = LeftText(cookies, static_cast<int>(cookies.size()) - 2);
    cookies = DropRepeatedParts(cookies, "; ");
    return cookies;
}

Text CookieName(const Text& item) {
    int equals = FindText(item, "=");
    // The position is 1-based, so the name is one character shorter: in "sid=1" the "=" is at 4
    // and the name is the first 3.
    return TrimSpaces(equals == -1 ? item : LeftText(item, equals - 1));
}

bool HasCookieName(const TextArray& list, const Text& name) {
    for (const Text& element : list) {
        if (CompareText(CookieName(element), name, true) == 0) return true;
    }
    return false;
}

Text DropRepeatedParts(const Text& text, const Text& separator) {
    TextArray seen;
    Text result;
    for (const Text& part : SplitText(text, separator)) {
        if (IndexInTextArray(seen, part) != -1) continue;
        seen.push_back(part);
        result += part;
        result += separator;
    }
    return LeftText(result, static_cast<int>(result.size()) - static_cast<int>(separator.size()));
}

int IndexInTextArray(const TextArray& list, const Text& text) {
    for (size_t i = 0; i < list.size(); ++i) {
        // Because the result is 1-based, callers compare it with -1 and must subtract 1 before
        // using it as a subscript.
        if (CompareText(list[i], text, true) == 0) return static_cast<int>(i + 1);
    }
    return -1;
}

}  // namespace ardelon
