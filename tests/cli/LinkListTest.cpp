// SPDX-License-Identifier: MIT
// The input list of links (-i FILE / --input-file FILE).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/LinkList.h"
#include "tests/support/TempDir.h"

namespace ardelon {
namespace {

using Links = std::vector<std::string>;

bool NeverStopped() { return false; }

// A pipe holding `text`, its writing end closed: what a shell gives for `< file` or `printf ... |`.
class FilledPipe {
public:
    explicit FilledPipe(const std::string& text) {
        if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        if (::write(ends_[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("write");
        }
        ::close(ends_[1]);
    }
    ~FilledPipe() { ::close(ends_[0]); }
    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;
    int fd() const { return ends_[0]; }
    int Unread() const {
        int bytes = -1;
        ::ioctl(ends_[0], FIONREAD, &bytes);
        return bytes;
    }

private:
    int ends_[2] = {-1, -1};
};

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
    std::ofstream(file) << "# two\nhttp://a/1\nhttp://a/2\n";
    const FilledPipe standardInput("http://b/1\r\n");
    std::string error;

    const auto fromFile = ReadLinkList(file, standardInput.fd(), NeverStopped, error);
    ASSERT_TRUE(fromFile) << error;
    EXPECT_EQ(*fromFile, (Links{"http://a/1", "http://a/2"}));
    EXPECT_EQ(standardInput.Unread(), 12);  // standard input untouched

    const auto fromInput = ReadLinkList("-", standardInput.fd(), NeverStopped, error);
    ASSERT_TRUE(fromInput) << error;
    EXPECT_EQ(*fromInput, Links{"http://b/1"});
}

// A standard input that never closes (a terminal, a pipe whose writer waits)
// is left once the run is told to stop: no links and no error.
TEST(LinkListTest, StandardInputThatNeverClosesIsLeftWhenStopped) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "http://a/1\n", 11), 11);
    int asks = 0;
    std::string error;
    EXPECT_FALSE(ReadLinkList(
        "-", ends[0], [&] { return ++asks > 1; }, error));
    EXPECT_EQ(error, "");
    ::close(ends[0]);
    ::close(ends[1]);
}

// -i naming a FIFO: opening it waits for no writer, the read does. One that
// never gets a writer is left once the run is told to stop; one whose writer
// comes later is read as any file. Each runs in a child that an alarm ends,
// so that an open that waits fails the case instead of holding the suite.
TEST(LinkListTest, FifoIsReadWhenItsWriterComesAndLeftWhenStopped) {
    struct Case {
        const char* name;
        bool writerComes;
        std::optional<Links> links;
    };
    const Case cases[] = {
        {"no writer", false, std::nullopt},
        {"a writer after the open", true, Links{"http://a/1", "http://a/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string fifo = (dir.path() / "links").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EXIT(
            {
                ::alarm(30);
                int asks = 0;
                // Asked first while the reader waits: the writer comes then, or the stop.
                auto stopped = [&] {
                    if (++asks > 1 || !c.writerComes) return !c.writerComes;
                    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (writer < 0 || ::write(writer, "http://a/1\nhttp://a/2\n", 22) != 22) std::_Exit(3);
                    ::close(writer);
                    return false;
                };
                std::string error;
                const std::optional<Links> links = ReadLinkList(fifo, -1, stopped, error);
                std::_Exit(links == c.links && error.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(LinkListTest, UnreadableInputsNameThemselves) {
    test::TempDir dir;
    // A descriptor open for writing only cannot be read.
    const int standardInput = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(standardInput, 0);
    struct Case {
        std::string arg;
        std::string error;
    };
    const std::vector<Case> cases = {
        {(dir.path() / "missing.txt").string(),
         "input file '" + (dir.path() / "missing.txt").string() + "': cannot be read"},
        {dir.str(), "input file '" + dir.str() + "': cannot be read"},
        {"/dev/zero", "input file '/dev/zero': larger than 16 MiB"},
        {"-", "standard input: cannot be read"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadLinkList(c.arg, standardInput, NeverStopped, error)) << c.arg;
        EXPECT_EQ(error, c.error);
    }
    ::close(standardInput);
}

}  // namespace
}  // namespace ardelon
