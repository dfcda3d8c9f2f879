// SPDX-License-Identifier: MIT
// Request header lines: what counts as one, and the add-and-replace merge.
#include "platform/http/RequestHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// The line splits at its first colon, so "Colon: a:b" keeps "a:b" as its value. An empty value is
// accepted but an empty name is not, nor are blanks or non-ASCII bytes in the name, or a CR or NUL
// in the value.
TEST(RequestHeaders, ParseHeaderLineTakesNameAndTrimmedValue) {
    const struct {
        std::string line;
        bool ok;
        const char* name;
        const char* value;
    } cases[] = {
        {"Accept: */*", true, "Accept", "*/*"},
        {"X-A:\t v w \t", true, "X-A", "v w"},
        {"Empty:", true, "Empty", ""},
        {"Colon: a:b", true, "Colon", "a:b"},
        {"No colon", false, "", ""},
        {": no name", false, "", ""},
        {"Bad Name: v", false, "", ""},
        {"Tab\tName: v", false, "", ""},
        {"Caf\xC3\xA9: v", false, "", ""},
        {"Split: a\rb", false, "", ""},
        {std::string("Zero: a\0b", 9), false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Filled beforehand to show that a rejected line leaves both fields of the output
        // untouched.
        HeaderLine header{"old", "kept"};
        ASSERT_EQ(ParseHeaderLine(c.line, header), c.ok);
        EXPECT_EQ(header.name, c.ok ? c.name : "old");
        EXPECT_EQ(header.value, c.ok ? c.value : "kept");
    }
}

// Writes the headers in list order, as in "A=1;B=2;", so that one string comparison checks names,
// values and positions together.
std::string Joined(const std::vector<HeaderLine>& headers) {
    std::string out;
    for (const HeaderLine& h : headers) out += h.name + "=" + h.value + ";";
    return out;
}

// Lines apply in order, each to the result of those before it: "C: 3" then "C:" adds C and removes
// it again. A replacement keeps the position and spelling of the existing name, so "a: 9" gives
// "A=9".
TEST(RequestHeaders, MergeAddsReplacesInPlaceAndRemoves) {
    const struct {
        const char* why;
        const char* block;
        bool ok;
        const char* expected;
    } cases[] = {
        {"added at the end", "C: 3", true, "A=1;B=2;C=3;"},
        {"replaced where it stands, in any case", "a: 9", true, "A=9;B=2;"},
        {"an empty value removes", "A:", true, "B=2;"},
        {"removing an absent name changes nothing", "Z:", true, "A=1;B=2;"},
        {"CR LF, LF and empty lines", "C: 3\r\n\r\nD: 4\n\nA: 0\r\n", true, "A=0;B=2;C=3;D=4;"},
        {"a later line wins over an earlier one", "C: 3\r\nC: 4", true, "A=1;B=2;C=4;"},
        {"added then removed", "C: 3\r\nC:", true, "A=1;B=2;"},
        {"one bad line fails the whole block", "C: 3\r\nbroken\r\n", false, "A=1;B=2;"},
        {"empty block", "", true, "A=1;B=2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Built anew for each case because the merge edits the list in place. For the block with a
        // broken line it must come out as it went in, without the valid "C: 3" that stood before
        // the bad line.
        std::vector<HeaderLine> headers{{"A", "1"}, {"B", "2"}};
        EXPECT_EQ(MergeHeaderBlock(c.block, headers), c.ok);
        EXPECT_EQ(Joined(headers), c.expected);
    }
}

}  // namespace
}  // namespace ardelon::platform
