// SPDX-License-Identifier: MIT
// The text operations on arbitrary bytes. Input: a flag byte, a start and a
// count (signed bytes), then the texts text, sub and replacement separated by
// zero bytes. Searching is checked against a naive walk over the characters;
// the other operations against properties that hold whatever the bytes are.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "common/TextOps.h"
#include "tests/fuzz/FuzzInput.h"

namespace ardelon {
namespace {

using fuzz::FuzzInput;

unsigned char ByteAt(const Text& text, size_t i) { return static_cast<unsigned char>(text[i]); }

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// The offsets where characters begin, walking from the first byte: a byte of
// 0x80 or above takes the next byte with it.
std::vector<size_t> CharStarts(const Text& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += ByteAt(text, i) >= 0x80 ? 2 : 1) starts.push_back(i);
    return starts;
}

// `sub` at offset `at` of `text`; ignoring case folds only bytes that begin a
// character of `text` (walked from `at`), never the second byte of a pair.
bool SameAt(const Text& text, size_t at, const Text& sub, bool ignoreCase) {
    if (at + sub.size() > text.size()) return false;
    bool trail = false;
    for (size_t k = 0; k < sub.size(); ++k) {
        const unsigned char a = ByteAt(text, at + k);
        const unsigned char b = ByteAt(sub, k);
        const bool equal = (ignoreCase && !trail) ? Fold(a) == Fold(b) : a == b;
        if (!equal) return false;
        trail = !trail && a >= 0x80;
    }
    return true;
}

// Forward search, one character start after the other.
int NaiveFind(const Text& text, const Text& sub, int start, bool ignoreCase) {
    const size_t from = static_cast<size_t>(std::max(start, 1)) - 1;
    if (from >= text.size()) return -1;
    if (sub.empty()) return 1;
    for (size_t at : CharStarts(text)) {
        if (at >= from && SameAt(text, at, sub, ignoreCase)) return static_cast<int>(at) + 1;
    }
    return -1;
}

// The non-overlapping occurrences that replacing and splitting walk through,
// found with FindText itself: 0-based offsets.
std::vector<size_t> Occurrences(const Text& text, const Text& sub, int start, bool ignoreCase, int limit) {
    std::vector<size_t> found;
    if (sub.empty()) return found;
    int pos = std::max(start, 1);
    while (static_cast<int>(found.size()) < limit) {
        const int p = FindText(text, sub, pos, ignoreCase);
        if (p == -1) break;
        found.push_back(static_cast<size_t>(p) - 1);
        pos = p + static_cast<int>(sub.size());
    }
    return found;
}

void CheckFind(const Text& text, const Text& sub, int start, bool ignoreCase) {
    const int found = FindText(text, sub, start, ignoreCase);
    FUZZ_REQUIRE(found == NaiveFind(text, sub, start, ignoreCase));
    if (found != -1 && !sub.empty()) {
        FUZZ_REQUIRE(found >= std::max(start, 1));
        FUZZ_REQUIRE(SameAt(text, static_cast<size_t>(found) - 1, sub, ignoreCase));
    }
    // An omitted start is a start of 1.
    FUZZ_REQUIRE(FindText(text, sub, std::nullopt, ignoreCase) == FindText(text, sub, 1, ignoreCase));
}

void CheckReplace(const Text& text, const Text& sub, const Text& replacement, bool caseSensitive, int start,
                  int count) {
    FUZZ_REQUIRE(ReplaceText(text, sub, replacement, caseSensitive, start, 0) == text);
    FUZZ_REQUIRE(ReplaceText(text, sub, sub, true, start) == text);

    for (std::optional<int> limit : {std::optional<int>(), std::optional<int>(count)}) {
        Text expected(text);
        const bool untouched = text.empty() || sub.empty() || static_cast<size_t>(std::max(start, 1)) > text.size() ||
                               (limit && *limit <= 0);
        if (!untouched) {
            expected.clear();
            size_t copied = 0;
            for (size_t at : Occurrences(text, sub, start, !caseSensitive, limit.value_or(INT_MAX))) {
                expected.append(text, copied, at - copied);
                expected += replacement;
                copied = at + sub.size();
            }
            expected.append(text, copied);
        }
        FUZZ_REQUIRE(ReplaceText(text, sub, replacement, caseSensitive, start, limit) == expected);
    }
}

void CheckSplit(const Text& text, const Text& separator) {
    const TextArray parts = SplitText(text, separator);
    if (text.empty()) {
        FUZZ_REQUIRE(parts.empty());
        return;
    }
    if (separator.empty()) {
        FUZZ_REQUIRE(parts.size() == 1 && parts[0] == text);
        return;
    }
    const std::vector<size_t> found = Occurrences(text, separator, 1, false, INT_MAX);
    const bool trailing = !found.empty() && found.back() + separator.size() == text.size();
    FUZZ_REQUIRE(parts.size() == found.size() + (trailing ? 0 : 1));

    Text joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    if (trailing) joined += separator;
    FUZZ_REQUIRE(joined == text);
}

// True when the last character of `text` (walked from its first byte) is a
// half-width or full-width space; `first` asks the same of its first one.
bool EndsWithSpace(const Text& text) {
    const std::vector<size_t> starts = CharStarts(text);
    if (starts.empty()) return false;
    const size_t last = starts.back();
    if (ByteAt(text, last) == 0x20) return true;
    return last + 2 == text.size() && ByteAt(text, last) == 0xA1 && ByteAt(text, last + 1) == 0xA1;
}

bool StartsWithSpace(const Text& text) {
    if (text.empty()) return false;
    if (ByteAt(text, 0) == 0x20) return true;
    return text.size() >= 2 && ByteAt(text, 0) == 0xA1 && ByteAt(text, 1) == 0xA1;
}

void CheckSpaces(const Text& text) {
    const Text trimmed = TrimSpaces(text);
    FUZZ_REQUIRE(TrimSpaces(trimmed) == trimmed);
    FUZZ_REQUIRE(!StartsWithSpace(trimmed));
    FUZZ_REQUIRE(!EndsWithSpace(trimmed));
    FUZZ_REQUIRE(text.find(trimmed) != Text::npos);

    const Text removed = RemoveAllSpaces(text);
    FUZZ_REQUIRE(RemoveAllSpaces(removed) == removed);
    FUZZ_REQUIRE(TrimSpaces(removed) == removed);
    FUZZ_REQUIRE(RemoveAllSpaces(trimmed) == removed);
    FUZZ_REQUIRE(removed.size() <= trimmed.size());
}

int Sign(int value) { return (value > 0) - (value < 0); }

void CheckCompare(const Text& a, const Text& b) {
    for (bool caseSensitive : {true, false}) {
        FUZZ_REQUIRE(CompareText(a, a, caseSensitive) == 0);
        FUZZ_REQUIRE(Sign(CompareText(a, b, caseSensitive)) == -Sign(CompareText(b, a, caseSensitive)));
    }
    // Exact comparison orders like memcmp on unsigned bytes, the shorter text first on a tie.
    FUZZ_REQUIRE(Sign(CompareText(a, b, true)) == Sign(a.compare(b)));
    // Equal up to letter case: the case-blind search finds one at the start of the other.
    if (CompareText(a, b, false) == 0) {
        FUZZ_REQUIRE(a.size() == b.size());
        FUZZ_REQUIRE(a.empty() || FindText(a, b, 1, true) == 1);
    }
}

void CheckCuts(const Text& text, int count) {
    FUZZ_REQUIRE(LeftText(text, count) == (count <= 0 ? Text() : text.substr(0, static_cast<size_t>(count))));
    FUZZ_REQUIRE(RightText(text, count).size() == (count <= 0 ? 0 : std::min<size_t>(count, text.size())));
    if (text.empty()) return;
    // Cut anywhere, the two sides give the text back.
    const int k = static_cast<int>(static_cast<unsigned>(count) % text.size());
    const int size = static_cast<int>(text.size());
    FUZZ_REQUIRE(LeftText(text, k) + MiddleText(text, k + 1, size) == text);
    FUZZ_REQUIRE(RightText(text, size - k) == MiddleText(text, k + 1, size));
    FUZZ_REQUIRE(MiddleText(text, size + 1, 1).empty());
}

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void CheckNumbers(const Text& text, int32_t value) {
    FUZZ_REQUIRE(TextToInt(IntToText(value)) == value);
    FUZZ_REQUIRE(IntToText(value) == std::to_string(value));

    // White space, a sign and ASCII digits only: the plain reading, clamped.
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i == text.size() && i > digits) {
        long long parsed = 0;
        const auto [end, ec] = std::from_chars(text.data() + digits, text.data() + i, parsed);
        (void)end;
        long long expected = ec == std::errc() ? (negative ? -parsed : parsed) : (negative ? INT_MIN : INT_MAX);
        expected = std::clamp<long long>(expected, INT_MIN, INT_MAX);
        FUZZ_REQUIRE(TextToInt(text) == expected);
    } else {
        (void)TextToInt(text);
    }
}

void CheckBytes(const Text& text) {
    FUZZ_REQUIRE(BytesToText(TextToBytes(text)) == text);
    ByteSet withZero = TextToBytes(text);
    withZero.push_back(0);
    withZero.push_back('x');
    FUZZ_REQUIRE(BytesToText(withZero) == text);
}

}  // namespace
}  // namespace ardelon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ardelon;
    FuzzInput in(data, size);
    const uint8_t flags = in.Byte();
    const int start = in.SignedByte();
    const int count = in.SignedByte();
    const Text text = in.Field();
    const Text sub = in.Field();
    const Text replacement = in.Field();

    int32_t value = 0;
    std::memcpy(&value, data, std::min<size_t>(size, sizeof value));

    CheckFind(text, sub, start, (flags & 1) != 0);
    CheckReplace(text, sub, replacement, (flags & 2) != 0, start, count);
    CheckSplit(text, sub);
    CheckSpaces(text);
    CheckCompare(text, sub);
    CheckCuts(text, count);
    CheckNumbers(text, value);
    CheckBytes(text);
    return 0;
}
