// SPDX-License-Identifier: MIT
// The text operations every other library builds on. GBK bytes are written as
// hex escapes taken from `printf '中' | iconv -t CP936 | xxd`.
#include "common/TextOps.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace ardelon {
namespace {

// Single characters of code page 936, as separate literals so that a hex
// escape never swallows a following letter.
#define ZHONG "\xD6\xD0"     // 中
#define WEN "\xCE\xC4"       // 文
#define AH "\xB0\xA1"        // 啊: its second byte is 0xA1
#define FW_SPACE "\xA1\xA1"  // full-width space
#define SHANG "\x81\x41"     // 丄: its second byte is the letter A
#define GA "\x81\x61"        // 乤: its second byte is the letter a

// Writes each byte as two upper-case digits with a space between bytes, so D6 D0 becomes "D6 D0"
// and an empty text stays empty. Different byte strings never give the same result.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: where char is signed, 0xD6 would be negative and the shift would
    // index before the digits. As unsigned, 0xD6 picks entries 13 and 6.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Compares through Hex so that a failure prints readable bytes; GBK text is mostly not valid UTF-8
// and would be hard to read in the test output.
#define EXPECT_BYTES(actual, expected) EXPECT_EQ(Hex(actual), Hex(expected))

struct FindCase {
    const char* why;
    std::string text;
    std::string sub;
    // A 1-based byte position, not a character count; nullopt leaves the start out.
    std::optional<int> start;
    bool ignoreCase;
    // The 1-based byte position of the match, or -1 for none.
    int expected;
};

// Positions count bytes, but a match may begin only where a character begins. In SHANG "A" the
// bytes are 81 41 41: the 41 at position 2 is a trail byte, so the answer is 3. The end of a match
// is not bound in this way, which is why the lead byte D6 alone is found in D6 D0. An empty
// sub-text yields 1 whatever the start, as long as the start lies within the text.
TEST(FindText, StartCaseAndDoubleByteRules) {
    const FindCase cases[] = {
        {"first occurrence", "abcabc", "c", std::nullopt, false, 3},
        {"occurrence at the start position", "abcabc", "c", 3, false, 3},
        {"search begins at the start", "abcabc", "c", 4, false, 6},
        {"start 0 counts as 1", "abc", "a", 0, false, 1},
        {"negative start counts as 1", "abc", "a", -5, false, 1},
        {"start on the last byte", "abc", "c", 3, false, 3},
        {"start beyond the end", "abc", "a", 4, false, -1},
        {"not found", "abc", "d", std::nullopt, false, -1},
        {"sub-text longer than the text", "ab", "abc", std::nullopt, false, -1},
        {"sub-text running past the end", "abcab", "abc", 2, false, -1},
        {"empty text", "", "a", std::nullopt, false, -1},
        {"empty sub-text yields 1", "abc", "", std::nullopt, false, 1},
        {"empty sub-text yields 1 even from a later start", "abc", "", 3, false, 1},
        {"empty sub-text past the end", "abc", "", 4, false, -1},
        {"empty sub-text in the empty text", "", "", std::nullopt, false, -1},
        {"exact search keeps case", "ABC", "b", std::nullopt, false, -1},
        {"ignore case, lower in upper", "ABC", "b", std::nullopt, true, 2},
        {"ignore case, upper in lower", "xyzabc", "ABC", std::nullopt, true, 4},
        {"ignore case folds letters only: [ is not {", "{", "[", std::nullopt, true, -1},
        {"ignore case folds letters only: @ is not `", "`", "@", std::nullopt, true, -1},
        {"trail byte D0 of D6 D0 is not a match", ZHONG, "\xD0", std::nullopt, false, -1},
        {"pair spanning two characters is not a match", ZHONG ZHONG, "\xD0\xD6", std::nullopt, false, -1},
        {"lead byte of a character matches", ZHONG, "\xD6", std::nullopt, false, 1},
        {"double-byte sub-text after ASCII", "x" ZHONG WEN "y", WEN, std::nullopt, false, 4},
        {"ASCII trail byte of a character is skipped", SHANG "A", "A", std::nullopt, false, 3},
        {"ASCII trail byte skipped when ignoring case", SHANG "a", "a", std::nullopt, true, 3},
        {"ignore case never folds a trail byte", GA, SHANG, std::nullopt, true, -1},
        {"lone lead byte at the end is found", "a" ZHONG "\xD0", "\xD0", std::nullopt, false, 4},
        // A start on a trail byte moves on to the next character, as when a
        // match's position is searched from a count of UTF-16 units.
        {"start on a trail byte goes on at the next character", ZHONG "<b>", "<b>", 2, false, 3},
        {"start on a trail byte never matches the trail byte", ZHONG ZHONG, "\xD0", 2, false, -1},
        {"start after mixed text stays on the boundary", "a" ZHONG "A" ZHONG "x", "x", 5, false, 7},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindText(c.text, c.sub, c.start, c.ignoreCase), c.expected);
    }
}

TEST(FindText, FindsInLargeText) {
    // A long run of double-byte characters with the target at the very end:
    // every character must be stepped over, never misread at an odd offset.
    std::string text;
    // Read one byte off, this run is D0 D6 repeated, which is exactly the target, so a search that
    // loses the boundary would answer 2 at once.
    for (int i = 0; i < 200000; ++i) text += ZHONG;
    text += "\xD0\xD6";
    // The run takes 400000 bytes and the target two more, so the match is at 400001, which is the
    // size less one.
    EXPECT_EQ(FindText(text, "\xD0\xD6"), static_cast<int>(text.size()) - 1);
    // These three bytes occur only across character boundaries, and nothing follows the real D0 D6
    // at the end, so the search must go through the whole text and fail.
    EXPECT_EQ(FindText(text, "\xD0\xD6\xD0"), -1);
}

struct ReplaceCase {
    const char* why;
    std::string text;
    std::string sub;
    std::string replacement;
    // The opposite sense of ignoreCase in FindCase: true asks for exact bytes.
    bool caseSensitive;
    int start;
    // nullopt replaces every occurrence, while zero or a negative number replaces none.
    std::optional<int> count;
    std::string expected;
};

// The start limits where replacing begins but never cuts the result: with start 3 in "a-b-c" the
// dash at byte 2 is copied as it is, giving "a-b+c". The scan goes on behind each match in the
// source, so "aaa" with "aa" gives "ba", and replacing "a" by "aa" comes to an end. Starts out of
// range and empty sub-texts return the text unchanged or count as 1, as the rows show.
TEST(ReplaceText, CountStartCaseAndDoubleByteRules) {
    const ReplaceCase cases[] = {
        {"every occurrence", "a-b-c", "-", "+", true, 1, std::nullopt, "a+b+c"},
        {"count limits the replacements", "a-b-c", "-", "+", true, 1, 1, "a+b-c"},
        {"count beyond the occurrences", "a-b-c", "-", "+", true, 1, 9, "a+b+c"},
        {"count 0 leaves the text", "a-b-c", "-", "+", true, 1, 0, "a-b-c"},
        {"negative count leaves the text", "a-b-c", "-", "+", true, 1, -1, "a-b-c"},
        {"bytes before the start are kept", "a-b-c", "-", "+", true, 3, std::nullopt, "a-b+c"},
        {"start below 1 counts as 1", "a-b", "-", "+", true, 0, std::nullopt, "a+b"},
        {"start beyond the end", "a-b", "-", "+", true, 4, std::nullopt, "a-b"},
        {"empty sub-text", "abc", "", "+", true, 1, std::nullopt, "abc"},
        {"empty text", "", "a", "+", true, 1, std::nullopt, ""},
        {"empty replacement deletes", "a-b-c", "-", "", true, 1, std::nullopt, "abc"},
        {"longer replacement", "a-b", "-", "<->", true, 1, std::nullopt, "a<->b"},
        {"not found", "abc", "x", "+", true, 1, std::nullopt, "abc"},
        {"case sensitive set means exact", "Abab", "ab", "x", true, 1, std::nullopt, "Abx"},
        {"case sensitive clear ignores case", "AbaB", "ab", "x", false, 1, std::nullopt, "xx"},
        {"no overlap", "aaa", "aa", "b", true, 1, std::nullopt, "ba"},
        {"adjacent occurrences", "aaaa", "aa", "b", true, 1, std::nullopt, "bb"},
        {"replacement is not searched again", "aa", "a", "aa", true, 1, std::nullopt, "aaaa"},
        {"no match across a character boundary", ZHONG ZHONG, "\xD0\xD6", "x", true, 1, std::nullopt, ZHONG ZHONG},
        {"trail byte is not replaced", ZHONG, "\xD0", "x", true, 1, std::nullopt, ZHONG},
        // After a match that ends inside a character the scan resumes at the
        // next character, not at that character's trail byte.
        {"sub-text ending inside a character", ZHONG ZHONG, "\xD6", "x", true, 1, std::nullopt, "x\xD0x\xD0"},
        {"double-byte sub-text", "a" ZHONG "b" ZHONG, ZHONG, WEN, true, 1, std::nullopt, "a" WEN "b" WEN},
        {"ignoring case never folds a trail byte", GA, SHANG, "x", false, 1, std::nullopt, GA},
        {"ASCII trail byte is not replaced", SHANG "A", "A", "x", true, 1, std::nullopt, SHANG "x"},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_BYTES(ReplaceText(c.text, c.sub, c.replacement, c.caseSensitive, c.start, c.count), c.expected);
    }
}

// "#引号" in GBK: printf '#引号' | iconv -t CP936 | xxd gives 23 D2 FD BA C5.
#define QUOTE_MARKER "#\xD2\xFD\xBA\xC5"

// All five bytes of the marker are needed and become the single byte 22. The row with four of them
// must come back untouched, as must a # followed by another character.
TEST(RestoreQuotes, EveryWholeMarkerBecomesADoubleQuote) {
    const struct {
        const char* why;
        std::string text;
        std::string expected;
    } cases[] = {
        {"no marker", "src='x'", "src='x'"},
        {"one marker", "src=" QUOTE_MARKER "x", "src=\"x"},
        {"markers around Chinese", QUOTE_MARKER ZHONG WEN QUOTE_MARKER, "\"" ZHONG WEN "\""},
        {"a cut marker stays", "#\xD2\xFD\xBA", "#\xD2\xFD\xBA"},
        {"a hash alone stays", "#" ZHONG, "#" ZHONG},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_BYTES(RestoreQuotes(c.text), c.expected);
    }
}

// An empty expected list and a list holding one empty part are different results: the empty text
// gives the first, a lone separator the second.
struct SplitCase {
    const char* why;
    std::string text;
    std::string separator;
    TextArray expected;
};

// What follows the last separator becomes a part only if it is not empty, while empty parts before
// a separator are kept. So "a;" gives one part and "a;;" gives two, "a" and an empty one. Joining
// the parts again therefore loses a final separator. The separator is matched by exact case and at
// character boundaries, and an empty one splits nothing.
TEST(SplitText, EmptyPartRules) {
    const SplitCase cases[] = {
        {"plain", "a;b;c", ";", {"a", "b", "c"}},
        {"no separator", "abc", ";", {"abc"}},
        {"separator at the start gives an empty part", ";a", ";", {"", "a"}},
        {"adjacent separators give an empty part", "a;;b", ";", {"a", "", "b"}},
        {"separator at the end gives no part after it", "a;", ";", {"a"}},
        {"empty part before the final separator stays", "a;;", ";", {"a", ""}},
        {"lone separator", ";", ";", {""}},
        {"empty text gives no parts", "", ";", {}},
        {"multi-byte separator", "a; b; c", "; ", {"a", "b", "c"}},
        {"separator matched by exact bytes", "aXb", "x", {"aXb"}},
        {"separator is not found across characters", ZHONG ZHONG, "\xD0\xD6", {ZHONG ZHONG}},
        {"double-byte separator", "a" ZHONG "b", ZHONG, {"a", "b"}},
        {"empty separator gives the whole text", "abc", "", {"abc"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SplitText(c.text, c.separator), c.expected);
    }
}

// One text with the results of both functions: trimmed has lost spaces at the ends only,
// withoutSpaces those inside as well.
struct SpaceCase {
    const char* why;
    std::string text;
    std::string trimmed;
    std::string withoutSpaces;
};

// A full-width space is the pair A1 A1, but only when the pair starts on a character boundary,
// which has to be worked out from the front. AH "\xA1" is B0 A1 A1: looking at its last two bytes
// alone would take a space and leave half a character. In A1 A1 A1 the first two bytes are the
// space and the lone third one stays. Tabs and line breaks are not spaces here, so trimming stops
// at them.
TEST(Spaces, TrimAndRemoveOnlyHalfAndFullWidthSpaces) {
    const SpaceCase cases[] = {
        {"half-width spaces", "  a b  ", "a b", "ab"},
        {"full-width spaces", FW_SPACE "a" FW_SPACE "b" FW_SPACE, "a" FW_SPACE "b", "ab"},
        {"mixed kinds", " " FW_SPACE " a " FW_SPACE, "a", "a"},
        {"tabs and line breaks stay", "\t a \r\n", "\t a \r\n", "\ta\r\n"},
        {"spaces inside tabs", " \ta\t ", "\ta\t", "\ta\t"},
        {"only spaces", "  " FW_SPACE, "", ""},
        {"empty text", "", "", ""},
        {"no spaces", ZHONG WEN, ZHONG WEN, ZHONG WEN},
        // 啊 ends in A1 and a lone A1 follows: the last two bytes read A1 A1
        // but are the tail of one character and a broken one, not a space.
        {"A1 A1 across a character boundary at the end", AH "\xA1", AH "\xA1", AH "\xA1"},
        {"A1 A1 across a character boundary inside", AH "\xA1\xB0", AH "\xA1\xB0", AH "\xA1\xB0"},
        {"full-width space after a character ending in A1", AH FW_SPACE, AH, AH},
        {"full-width space then a lone A1", FW_SPACE "\xA1", "\xA1", "\xA1"},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_BYTES(TrimSpaces(c.text), c.trimmed);
        EXPECT_BYTES(RemoveAllSpaces(c.text), c.withoutSpaces);
    }
}

TEST(ByteCuts, LeftRightMiddle) {
    struct Cut {
        const char* why;
        // Computed while the table is built, before the loop sets a trace; a crash inside one of
        // the calls is therefore not labelled with its case.
        Text actual;
        Text expected;
    };
    // Counts are in bytes and may split a character: three bytes of D6 D0 CE C4 leave the lone
    // lead byte CE at the end. Counts beyond the text are cut to what is there, and zero or
    // negative ones give nothing. The start of MiddleText is 1-based, and 0 gives an empty text,
    // unlike FindText, where a start of 0 counts as 1.
    const Cut cases[] = {
        {"left", LeftText("abcd", 2), "ab"},
        {"left beyond the end", LeftText("abcd", 9), "abcd"},
        {"left 0", LeftText("abcd", 0), ""},
        {"left negative", LeftText("abcd", -1), ""},
        {"left cuts bytes, not characters", LeftText(ZHONG WEN, 3), ZHONG "\xCE"},
        {"right", RightText("abcd", 2), "cd"},
        {"right beyond the end", RightText("abcd", 9), "abcd"},
        {"right 0", RightText("abcd", 0), ""},
        {"right negative", RightText("abcd", -3), ""},
        {"middle", MiddleText("abcd", 2, 2), "bc"},
        {"middle count beyond the end", MiddleText("abcd", 3, 9), "cd"},
        {"middle at the last byte", MiddleText("abcd", 4, 1), "d"},
        {"middle start past the end", MiddleText("abcd", 5, 1), ""},
        {"middle start 0", MiddleText("abcd", 0, 2), ""},
        {"middle count 0", MiddleText("abcd", 2, 0), ""},
        {"middle of the empty text", MiddleText("", 1, 1), ""},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_BYTES(c.actual, c.expected);
    }
}

TEST(CompareText, SignAndCase) {
    struct Case {
        const char* why;
        std::string a;
        std::string b;
        bool caseSensitive;
        // Only the sign of the result is fixed: -1, 0 or 1 here, whatever size the function
        // returns.
        int sign;
    };
    // Bytes must compare as unsigned: D6 is 214 and sorts after "a" (97), but as a signed char it
    // would be -42 and sort before it. Folding must test for letters, since [ (5B) and { (7B)
    // differ by the same 20 hex as a letter's two cases. SHANG and GA differ by that amount too,
    // in the trail byte, and stay different.
    const Case cases[] = {
        {"equal", "abc", "abc", true, 0},
        {"both empty", "", "", true, 0},
        {"case differs, exact", "abc", "ABC", true, 1},
        {"case differs, ignored", "abc", "ABC", false, 0},
        {"smaller byte first", "abc", "abd", true, -1},
        {"prefix is smaller", "ab", "abc", false, -1},
        {"longer is larger", "abc", "ab", true, 1},
        {"bytes compare unsigned", ZHONG, "a", true, 1},
        {"only letters fold", "[", "{", false, -1},
        {"trail bytes never fold", SHANG, GA, false, -1},
        {"double-byte texts equal", ZHONG WEN, ZHONG WEN, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        int result = CompareText(c.a, c.b, c.caseSensitive);
        // Reduces any positive result to 1 and any negative one to -1; for instance 32 gives 1 - 0
        // and -32 gives 0 - 1.
        int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, c.sign);
    }
}

TEST(Numbers, IntToText) {
    struct Case {
        int value;
        const char* text;
    };
    // INT_MIN has no positive counterpart in an int, so its digits cannot be had by simply
    // negating the value.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {1000, "1000"}, {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(IntToText(c.value), c.text) << c.value;
}

TEST(Numbers, TextToInt) {
    struct Case {
        const char* why;
        std::string text;
        int value;
    };
    // Reading skips leading white space, takes one sign and stops at the first character that is
    // no digit; without digits the result is 0, the same as for a written zero. Full-width digits
    // are the pairs A3 B0 to A3 B9, so A3 B1 A3 B2 is 12, while A3 BA, just after nine, ends the
    // number. Values out of range clamp to the nearest limit, and the 23-digit rows need this to
    // happen before the running value overflows.
    const Case cases[] = {
        {"digits", "42", 42},
        {"leading zeros", "007", 7},
        {"leading white space and sign", " \t\r\n-17abc", -17},
        {"plus sign", "+5", 5},
        {"stops at a point", "12.9", 12},
        {"no digits", "abc", 0},
        {"empty text", "", 0},
        {"sign alone", "-", 0},
        {"space after the sign ends the number", "- 5", 0},
        {"full-width digits", "\xA3\xB1\xA3\xB2", 12},
        {"full-width zero and nine", "\xA3\xB9\xA3\xB0", 90},
        {"half- and full-width digits mixed",
         "1\xA3\xB2"
         "3",
         123},
        {"other full-width character ends the number",
         "\xA3\xB1\xA3\xBA"
         "2",
         1},
        {"largest value", "2147483647", INT_MAX},
        {"smallest value", "-2147483648", INT_MIN},
        {"just above the range clamps", "2147483648", INT_MAX},
        {"just below the range clamps", "-2147483649", INT_MIN},
        {"far above the range clamps", "99999999999999999999999", INT_MAX},
        {"far below the range clamps", "-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TextToInt(c.text), c.value);
    }
}

// The two directions are not mirror images: a zero byte ends the text even when more bytes follow,
// so a set starting with zero reads as empty. TextToBytes adds no closing zero: ZHONG "a" gives
// exactly three bytes.
TEST(TextAndBytes, ByteSetReadAsTextEndsAtFirstZero) {
    EXPECT_EQ(BytesToText(ByteSet{'a', 0, 'b'}), "a");
    EXPECT_EQ(BytesToText(ByteSet{0, 'a'}), "");
    EXPECT_EQ(BytesToText(ByteSet{}), "");
    EXPECT_BYTES(BytesToText(ByteSet{0xD6, 0xD0}), ZHONG);
    EXPECT_EQ(TextToBytes(ZHONG "a"), (ByteSet{0xD6, 0xD0, 'a'}));
}

// Any index outside 1 to the size gives an empty text, so a caller cannot tell it from an empty
// element. Index 0 needs its own check, because taking 1 from it in an unsigned type would wrap to
// a huge index.
TEST(TextAndBytes, TextAtIsOneBased) {
    const TextArray list{"one", "two"};
    EXPECT_EQ(TextAt(list, 1), "one");
    EXPECT_EQ(TextAt(list, 2), "two");
    EXPECT_EQ(TextAt(list, 0), "");
    EXPECT_EQ(TextAt(list, 3), "");
    EXPECT_EQ(TextAt(TextArray{}, 1), "");
}

}  // namespace
}  // namespace ardelon
