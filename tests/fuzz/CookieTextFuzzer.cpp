// SPDX-License-Identifier: MIT
// The cookie helpers on arbitrary cookie lists. Input: the texts cookies,
// newCookies, a left and a right marker, separated by zero bytes. The quote
// marker "#引号" is written as its GBK bytes (`printf '#引号' | iconv -t CP936`).
#include <cstdint>
#include <set>

#include "common/TextOps.h"
#include "tests/fuzz/FuzzInput.h"
#include "web/CookieText.h"

namespace ardelon {
namespace {

using fuzz::FuzzInput;

bool EndsWith(const Text& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Every lead byte (0x80 and above) has a second byte of 0x40 or above, as in
// any text converted from Unicode. Otherwise the lead byte takes a ";" or a
// space after it as its second byte, and the item borders move: a lone lead
// byte at the end of one item joins it to the next.
bool PairsIntact(const Text& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) < 0x80) continue;
        if (i + 1 >= text.size() || static_cast<unsigned char>(text[i + 1]) < 0x40) return false;
        ++i;
    }
    return true;
}

void CheckMerge(const Text& cookiesIn, const Text& newCookiesIn) {
    Text cookies = cookiesIn;
    Text newCookies = newCookiesIn;
    const Text result = MergeCookies(cookies, newCookies);

    FUZZ_REQUIRE(cookies == result);
    FUZZ_REQUIRE(newCookies == RemoveAllSpaces(newCookiesIn));
    if (!PairsIntact(cookiesIn) || !PairsIntact(newCookiesIn)) return;

    // Every item comes from one of the two lists, none is a deleted cookie,
    // and none appears twice.
    std::set<Text> known;
    for (const Text& item : SplitText(RemoveAllSpaces(cookiesIn), ";")) known.insert(item);
    for (const Text& item : SplitText(newCookies, ";")) known.insert(item);
    std::set<Text> seen;
    for (const Text& item : SplitText(result, "; ")) {
        FUZZ_REQUIRE(known.count(item) == 1);
        FUZZ_REQUIRE(!EndsWith(item, "=deleted"));
        FUZZ_REQUIRE(seen.insert(item).second);
    }

    // Each name of the new list that was not deleted keeps an item. (An empty
    // item may go: a list that ends in one ends in "; ", which is no part.)
    for (const Text& item : SplitText(newCookies, ";")) {
        if (item.empty() || EndsWith(item, "=deleted")) continue;
        FUZZ_REQUIRE(HasCookieName(SplitText(result, "; "), CookieName(item)));
    }

    // Nothing new to merge leaves a merged list whose names are unique as it
    // is; unless it ends in "; " (an empty last item), which the split drops.
    if (EndsWith(result, "; ")) return;
    std::set<Text> names;
    bool uniqueNames = true;
    for (const Text& item : SplitText(result, "; ")) {
        if (!names.insert(CookieName(item)).second) uniqueNames = false;
    }
    Text again = result;
    Text none;
    if (uniqueNames) FUZZ_REQUIRE(MergeCookies(again, none) == result);
}

// In both markers "#引号" stands for a double quote.
Text Unquoted(const Text& marker) { return ReplaceText(marker, "#\xD2\xFD\xBA\xC5", "\"", true); }

void CheckBetween(const Text& text, const Text& leftMarker, const Text& rightMarker) {
    const Text left = Unquoted(leftMarker);
    const Text right = Unquoted(rightMarker);
    for (bool ignoreCase : {false, true}) {
        const Text between = TextBetween(text, leftMarker, rightMarker, std::nullopt, ignoreCase);
        if (between.empty()) continue;
        // Found between the first left marker and the first right marker after it.
        const int from = FindText(text, left, 1, ignoreCase) + static_cast<int>(left.size());
        FUZZ_REQUIRE(text.compare(static_cast<size_t>(from) - 1, between.size(), between) == 0);
        FUZZ_REQUIRE(FindText(text, right, from, ignoreCase) == from + static_cast<int>(between.size()));
    }
    FUZZ_REQUIRE(TextBetween(text, leftMarker, "").empty());
}

void CheckParts(const Text& text, const Text& separator) {
    const Text dropped = DropRepeatedParts(text, separator);
    if (separator.empty()) return;
    // A last part that is empty comes back as a separator at the end, after
    // which a split gives no part: such results are not split again.
    if (PairsIntact(text) && PairsIntact(separator) && !EndsWith(dropped, separator)) {
        std::set<Text> seen;
        for (const Text& part : SplitText(dropped, separator)) FUZZ_REQUIRE(seen.insert(part).second);
        FUZZ_REQUIRE(DropRepeatedParts(dropped, separator) == dropped);
    }

    const TextArray parts = SplitText(text, separator);
    for (size_t i = 0; i < parts.size(); ++i) {
        const int index = IndexInTextArray(parts, parts[i]);
        FUZZ_REQUIRE(index >= 1 && static_cast<size_t>(index) <= i + 1 && parts[index - 1] == parts[i]);
    }
    FUZZ_REQUIRE(IndexInTextArray(TextArray(), text) == -1);
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    FuzzInput in(data, size);
    const Text cookies = in.Field();
    const Text newCookies = in.Field();
    const Text left = in.Field();
    const Text right = in.Field();

    CheckMerge(cookies, newCookies);
    CheckMerge(newCookies, cookies);
    CheckBetween(cookies, left, right);
    CheckParts(cookies, "; ");
    CheckParts(cookies, left);
    return 0;
}
