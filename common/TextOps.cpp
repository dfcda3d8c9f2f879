// SPDX-License-Identifier: MIT
#include "common/TextOps.h"

#include <charconv>
#include <climits>
#include <cstring>

namespace ardelon {
namespace {

constexpr std::string_view::size_type kNotFound = std::string_view::npos;

inline unsigned char ByteAt(std::string_view text, size_t index) { return static_cast<unsigned char>(text[index]); }

inline unsigned char FoldAscii(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Bytes in a character starting at `index`: 2 for a lead byte, else 1. A lead
// byte at the very end still counts 2; callers bound their walks by the size.
inline size_t CharLength(std::string_view text, size_t index) { return IsLeadByte(ByteAt(text, index)) ? 2 : 1; }

// True when `sub` occurs at `index` of `text`, which starts a character.
// Ignoring case folds only letters that are characters of their own: the
// second byte of a double-byte character is compared exactly, so a trail
// byte 0x41..0x5A never matches 0x61..0x7A. The lead bytes sit at the same
// offsets in both texts for as long as they agree, so tracking them in the
// text alone is enough.
bool MatchesAt(std::string_view text, size_t index, std::string_view sub, bool ignoreCase) {
    if (!ignoreCase) return std::memcmp(text.data() + index, sub.data(), sub.size()) == 0;
    bool trail = false;
    for (size_t k = 0; k < sub.size(); ++k) {
        unsigned char a = ByteAt(text, index + k);
        unsigned char b = ByteAt(sub, k);
        if (trail) {
            if (a != b) return false;
            trail = false;
        } else {
            if (FoldAscii(a) != FoldAscii(b)) return false;
            trail = IsLeadByte(a);
        }
    }
    return true;
}

// 0-based index of the first occurrence of a non-empty `sub` that begins on a
// character boundary at or after `from` (itself a boundary), or kNotFound.
size_t FindFrom(std::string_view text, std::string_view sub, size_t from, bool ignoreCase) {
    const size_t size = text.size();
    if (sub.size() > size) return kNotFound;
    const size_t last = size - sub.size();  // last index where sub still fits
    const unsigned char first = ignoreCase ? FoldAscii(ByteAt(sub, 0)) : ByteAt(sub, 0);
    size_t i = from;
    while (i <= last) {
        unsigned char c = ByteAt(text, i);
        if ((ignoreCase ? FoldAscii(c) : c) == first && MatchesAt(text, i, sub, ignoreCase)) return i;
        i += IsLeadByte(c) ? 2 : 1;
    }
    return kNotFound;
}

// First boundary at or after `target`, walking characters from the boundary `from`.
inline size_t NextBoundary(std::string_view text, size_t from, size_t target) {
    while (from < target) from += CharLength(text, from);
    return from;
}

// The first character boundary at or after `index`, which may fall inside a
// double-byte character. A byte below 0x40 is never part of one, so the walk
// starts just after the nearest such byte instead of at the top of the text.
size_t BoundaryAtOrAfter(std::string_view text, size_t index) {
    size_t from = index;
    while (from > 0 && ByteAt(text, from - 1) >= 0x40) --from;
    return NextBoundary(text, from, index);
}

// Length of the space character at `index` (0x20, or the pair 0xA1 0xA1), or
// 0 when the character there is no space. `index` starts a character.
inline size_t SpaceLength(std::string_view text, size_t index) {
    unsigned char c = ByteAt(text, index);
    if (c == 0x20) return 1;
    if (c == 0xA1 && index + 1 < text.size() && ByteAt(text, index + 1) == 0xA1) return 2;
    return 0;
}

inline bool IsAsciiWhiteSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int FindText(std::string_view text, std::string_view sub, std::optional<int> start, bool ignoreCase) {
    int first = start.value_or(1);
    if (first < 1) first = 1;
    const size_t from = static_cast<size_t>(first) - 1;
    if (from >= text.size()) return -1;
    if (sub.empty()) return 1;
    size_t found = FindFrom(text, sub, BoundaryAtOrAfter(text, from), ignoreCase);
    return found == kNotFound ? -1 : static_cast<int>(found + 1);
}

Text ReplaceText(std::string_view text, std::string_view sub, std::string_view replacement, bool caseSensitive,
                 int start, std::optional<int> count) {
    if (start < 1) start = 1;
    const size_t from = static_cast<size_t>(start) - 1;
    const bool unlimited = !count.has_value();
    int left = count.value_or(0);
    if (text.empty() || sub.empty() || from >= text.size() || (!unlimited && left <= 0)) return Text(text);

    const bool ignoreCase = !caseSensitive;
    Text result;
    size_t copied = 0;  // bytes of `text` already in the result
    size_t pos = BoundaryAtOrAfter(text, from);
    while (unlimited || left > 0) {
        size_t found = FindFrom(text, sub, pos, ignoreCase);
        if (found == kNotFound) break;
        if (result.empty()) result.reserve(text.size());
        result.append(text, copied, found - copied);
        result.append(replacement);
        copied = found + sub.size();
        // Go on at the next character boundary: a sub-text that ends inside a
        // double-byte character leaves that character's tail in place.
        pos = NextBoundary(text, found, copied);
        if (!unlimited) --left;
    }
    if (copied == 0) return Text(text);
    result.append(text, copied, Text::npos);
    return result;
}

Text RestoreQuotes(std::string_view text) { return ReplaceText(text, "#\xD2\xFD\xBA\xC5", "\"", true); }

TextArray SplitText(std::string_view text, std::string_view separator) {
    TextArray parts;
    if (text.empty()) return parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    size_t partStart = 0;
    size_t pos = 0;
    while (true) {
        size_t found = FindFrom(text, separator, pos, false);
        if (found == kNotFound) break;
        parts.emplace_back(text.substr(partStart, found - partStart));
        partStart = found + separator.size();
        pos = NextBoundary(text, found, partStart);
    }
    // A separator at the very end leaves no empty part after it.
    if (partStart < text.size()) parts.emplace_back(text.substr(partStart));
    return parts;
}

Text TrimSpaces(std::string_view text) {
    const size_t size = text.size();
    size_t begin = 0;
    while (begin < size) {
        size_t space = SpaceLength(text, begin);
        if (space == 0) break;
        begin += space;
    }
    // The end can only be found on character boundaries, which are known
    // walking forward: remember where the last non-space character ends.
    size_t end = begin;
    size_t i = begin;
    while (i < size) {
        size_t space = SpaceLength(text, i);
        if (space != 0) {
            i += space;
        } else {
            i += CharLength(text, i);
            end = i < size ? i : size;
        }
    }
    return Text(text.substr(begin, end - begin));
}

Text RemoveAllSpaces(std::string_view text) {
    Text result;
    result.reserve(text.size());
    const size_t size = text.size();
    size_t i = 0;
    size_t runStart = 0;  // start of the non-space bytes not yet copied
    while (i < size) {
        size_t space = SpaceLength(text, i);
        if (space != 0) {
            result.append(text, runStart, i - runStart);
            i += space;
            runStart = i;
        } else {
            i += CharLength(text, i);
        }
    }
    if (runStart < size) result.append(text, runStart, size - runStart);
    return result;
}

Text LeftText(std::string_view text, int count) {
    if (count <= 0) return Text();
    return Text(text.substr(0, static_cast<size_t>(count)));
}

Text RightText(std::string_view text, int count) {
    if (count <= 0) return Text();
    size_t n = static_cast<size_t>(count);
    if (n >= text.size()) return Text(text);
    return Text(text.substr(text.size() - n));
}

Text MiddleText(std::string_view text, int start, int count) {
    if (count <= 0 || start < 1 || static_cast<size_t>(start) > text.size()) return Text();
    return Text(text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(count)));
}

int CompareText(std::string_view a, std::string_view b, bool caseSensitive) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    bool trail = false;
    for (size_t i = 0; i < common; ++i) {
        unsigned char x = ByteAt(a, i);
        unsigned char y = ByteAt(b, i);
        // As in searching, only letters that stand alone fold; the texts agree
        // up to here, so their characters start at the same offsets.
        if (!caseSensitive && !trail) {
            x = FoldAscii(x);
            y = FoldAscii(y);
        }
        if (x != y) return x < y ? -1 : 1;
        trail = !trail && IsLeadByte(x);
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

Text IntToText(int value) {
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;  // 16 bytes always hold a 32-bit value
    return Text(buffer, end);
}

int TextToInt(std::string_view text) {
    const size_t size = text.size();
    size_t i = 0;
    while (i < size && IsAsciiWhiteSpace(ByteAt(text, i))) ++i;
    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude; once it passes the 32-bit range it stays
    // clamped, so later digits cannot overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    while (i < size) {
        unsigned char c = ByteAt(text, i);
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
            i += 1;
        } else if (c == 0xA3 && i + 1 < size && ByteAt(text, i + 1) >= 0xB0 && ByteAt(text, i + 1) <= 0xB9) {
            digit = ByteAt(text, i + 1) - 0xB0;
            i += 2;
        } else {
            break;
        }
        value = value * 10 + digit;
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

Text BytesToText(const ByteSet& bytes) {
    const unsigned char* data = bytes.data();
    const void* zero = bytes.empty() ? nullptr : std::memchr(data, 0, bytes.size());
    size_t length = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - data) : bytes.size();
    return Text(reinterpret_cast<const char*>(data), length);
}

ByteSet TextToBytes(std::string_view text) { return ByteSet(text.begin(), text.end()); }

Text TextAt(const TextArray& list, int index) {
    if (index < 1 || static_cast<size_t>(index) > list.size()) return Text();
    return list[static_cast<size_t>(index) - 1];
}

}  // namespace ardelon
