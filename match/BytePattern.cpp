// SPDX-License-Identifier: MIT
#include "match/BytePattern.h"

#include <bitset>
#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace ardelon {
namespace {

using CharSet = std::bitset<128>;

constexpr int kUnbounded = std::numeric_limits<int>::max();

// Whether every character of `set` is low: below 0x40 but "?", each always a
// character of its own, and none the decoding of another byte sequence.
bool AllLow(const CharSet& set) {
    for (unsigned c = 0x40; c < 128; ++c) {
        if (set[c]) return false;
    }
    return !set['?'];
}

CharSet Range(unsigned char first, unsigned char last) {
    CharSet set;
    for (unsigned c = first; c <= last; ++c) set.set(c);
    return set;
}

enum class Kind {
    Low,        // consumes at least one low character: both its places are known
    Ascii,      // ASCII characters only, at a known place
    Wide,       // anything but some low characters, repeated without an upper bound
    Assertion,  // "^" or "$": holds only between two characters
};

// One pattern item: its kind, once its set and repetition are known.
struct Item {
    Kind kind;
};

class Checker {
public:
    explicit Checker(std::string_view pattern) : pattern_(pattern) {}

    bool Check() {
        while (at_ < pattern_.size()) {
            if (!Step()) return false;
        }
        return depth_ == 0 && !items_.empty() && PlacesKnown();
    }

private:
    std::optional<unsigned char> Next() {
        if (at_ >= pattern_.size()) return std::nullopt;
        const auto c = static_cast<unsigned char>(pattern_[at_]);
        if (c == 0 || c >= 0x80) return std::nullopt;
        ++at_;
        return c;
    }
    bool Peek(char c) const { return at_ < pattern_.size() && pattern_[at_] == c; }

    bool Step() {
        const std::optional<unsigned char> c = Next();
        if (!c) return false;
        switch (*c) {
            case '^':
            case '$':
                items_.push_back({Kind::Assertion});
                return true;
            case '(':
                if (Peek('*')) return false;
                if (Peek('?')) {
                    ++at_;
                    if (!Peek(':')) return false;
                    ++at_;
                }
                ++depth_;
                return true;
            case ')':
                if (depth_ == 0) return false;
                --depth_;
                return !IsQuantifier();
            case '.':
                return Element(CharSet().set('\n'), true);
            case '[':
                return Class();
            case '\\':
                return Escape();
            case '|':
            case '?':
            case '*':
            case '+':
            case '{':
            case '}':
            case ']':
                return false;
            default:
                return Element(CharSet().set(*c), false);
        }
    }

    bool IsQuantifier() const { return Peek('*') || Peek('+') || Peek('?') || Peek('{'); }

    bool Escape() {
        const std::optional<unsigned char> c = Next();
        if (!c) return false;
        switch (*c) {
            case 'd':
            case 'D':
                return Element(Range('0', '9'), *c == 'D');
            case 's':
            case 'S':
                return Element(Range('\t', '\r').set(' '), *c == 'S');
            case 'w':
                return Element(Range('0', '9') | Range('A', 'Z') | Range('a', 'z') | CharSet().set('_'), false);
            case 'n':
                return Element(CharSet().set('\n'), false);
            case 'r':
                return Element(CharSet().set('\r'), false);
            case 't':
                return Element(CharSet().set('\t'), false);
            default:
                // Punctuation stands for itself; letters and digits are
                // other escapes (back references, \b, \x, \u, ...).
                if ((*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z')) return false;
                return Element(CharSet().set(*c), false);
        }
    }

    // "[...]" or "[^...]" of plain ASCII characters and ranges.
    bool Class() {
        const bool negated = Peek('^');
        if (negated) ++at_;
        if (Peek(']')) return false;  // "]" first would be a member
        CharSet set;
        for (;;) {
            const std::optional<unsigned char> c = Next();
            if (!c || *c == '\\' || *c == '[') return false;
            if (*c == ']') break;
            if (Peek('-') && at_ + 1 < pattern_.size() && pattern_[at_ + 1] != ']') {
                ++at_;
                const std::optional<unsigned char> last = Next();
                if (!last || *last == '\\' || *last == '[' || *last < *c) return false;
                set |= Range(*c, *last);
            } else {
                set.set(*c);
            }
        }
        return Element(set, negated);
    }

    // An element matching one character of `set` (or, when `negated`, one
    // not in it), with the repetition that follows it.
    bool Element(const CharSet& set, bool negated) {
        int min = 1;
        int max = 1;
        if (Peek('*') || Peek('+') || Peek('?')) {
            const char q = pattern_[at_++];
            min = q == '+' ? 1 : 0;
            max = q == '?' ? 1 : kUnbounded;
        } else if (Peek('{')) {
            ++at_;
            const std::optional<int> first = Number();
            if (!first) return false;
            min = max = *first;
            if (Peek(',')) {
                ++at_;
                const std::optional<int> last = Peek('}') ? std::optional<int>(kUnbounded) : Number();
                if (!last || *last < min) return false;
                max = *last;
            }
            if (!Peek('}')) return false;
            ++at_;
        }
        if (Peek('?')) ++at_;  // lazy: the same places, tried in the other order
        if (IsQuantifier()) return false;

        if (negated) {
            if (!AllLow(set) || min > 1 || max != kUnbounded) return false;
            items_.push_back({Kind::Wide});
        } else if (set['?']) {
            return false;
        } else {
            items_.push_back({AllLow(set) && min >= 1 ? Kind::Low : Kind::Ascii});
        }
        return true;
    }

    std::optional<int> Number() {
        int value = 0;
        bool any = false;
        while (at_ < pattern_.size() && pattern_[at_] >= '0' && pattern_[at_] <= '9') {
            value = value * 10 + (pattern_[at_++] - '0');
            if (value > 65535) return std::nullopt;
            any = true;
        }
        return any ? std::optional<int>(value) : std::nullopt;
    }

    // Place k lies before item k; place n after the last item.
    bool PlacesKnown() const {
        const std::size_t n = items_.size();
        std::vector<bool> known(n + 1, false);
        for (std::size_t k = 0; k < n; ++k) {
            if (items_[k].kind == Kind::Low || items_[k].kind == Kind::Assertion) known[k] = known[k + 1] = true;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (items_[k].kind == Kind::Ascii && known[k]) known[k + 1] = true;
        }
        for (std::size_t k = 0; k < n; ++k) {
            if (items_[k].kind == Kind::Ascii && !known[k]) return false;
            if (items_[k].kind == Kind::Wide && !(known[k] && known[k + 1])) return false;
        }
        return known[n];
    }

    std::string_view pattern_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::vector<Item> items_;
};

}  // namespace

bool RunsOverBytes(std::string_view pattern) { return Checker(pattern).Check(); }

}  // namespace ardelon
