// SPDX-License-Identifier: MIT
// The input list of links (-i FILE / --input-file FILE).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/LinkList.h"
#include "tests/support/TempDir.h"

namespace ardelon {
namespace {

using Links = std::vector<std::string>;

// Pins down how a text becomes a list of links and where that text may come from. ParseLinkList is
// checked on strings in memory; ReadLinkList is then run on a real file, on a stream passed in as
// standard input, and on sources that fail. A failed read shows in two places, a result that tests
// false and a message in the error argument.
TEST(LinkListTest, OneLinkPerLineWithoutCommentsAndBlanks) {
    struct Case {
        std::string text;
        Links links;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n\r\n \t\n", {}},
        {"http://a/1", {"http://a/1"}},
        {"http://a/1\nhttp://a/2\n", {"http://a/1", "http://a/2"}},
        {"http://a/1\r\nhttp://a/2\r\n", {"http://a/1", "http://a/2"}},
        {"# albums\nhttp://a/1\n\n  # indented comment\nhttp://a/2", {"http://a/1", "http://a/2"}},
        {"  http://a/1 \t\r\n", {"http://a/1"}},
        // A "#" inside a link is its fragment, not a comment.
        {"http://a/1#top\n", {"http://a/1#top"}},
        {"\xEF\xBB\xBFhttp://a/1\n", {"http://a/1"}},
        // A byte order mark counts only at the very start.
        {"http://a/1\n\xEF\xBB\xBFhttp://a/2\n", {"http://a/1", "\xEF\xBB\xBFhttp://a/2"}},
        {"http://a/x y\n", {"http://a/x y"}},
        {"http://a/1\nhttp://a/1\n", {"http://a/1", "http://a/1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLinkList(c.text), c.links) << c.text;
}

TEST(LinkListTest, ReadsAFileOrStandardInput) {
    test::TempDir dir;
    const std::string file = (dir.path() / "links.txt").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadLinkList opens the file.
    std::ofstream(file) << "# two\nhttp://a/1\nhttp://a/2\n";
    std::istringstream standardInput("http://b/1\r\n");
    std::string error;

    const auto fromFile = ReadLinkList(file, standardInput, error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(*fromFile, (Links{"http://a/1", "http://a/2"}));
    EXPECT_EQ(standardInput.tellg(), 0);  // standard input untouched

    const auto fromInput = ReadLinkList("-", standardInput, error);
    ASSERT_TRUE(fromInput) << error;
    EXPECT_EQ(*fromInput, Links{"http://b/1"});
}

TEST(LinkListTest, UnreadableInputsNameThemselves) {
    test::TempDir dir;
    std::istringstream standardInput;
    // Without badbit the empty stream would merely be at its end, which is not a read error.
    standardInput.setstate(std::ios::badbit);
    struct Case {
        std::string arg;
        std::string error;
    };
    // /dev/zero never ends and reports no useful size, so the limit has to take effect while
    // reading.
    const std::vector<Case> cases = {
        {(dir.path() / "missing.txt").string(),
         "input file '" + (dir.path() / "missing.txt").string() + "': cannot be read"},
        {dir.str(), "input file '" + dir.str() + "': cannot be read"},
        {"/dev/zero", "input file '/dev/zero': larger than 16 MiB"},
        {"-", "standard input: cannot be read"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying the comparison.
        std::string error;
        EXPECT_FALSE(ReadLinkList(c.arg, standardInput, error)) << c.arg;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace ardelon
