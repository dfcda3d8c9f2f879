// SPDX-License-Identifier: MIT
// The values of ardelon-get's request options, the header lines they make,
// and the lines of a configuration file; pure functions, no server.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ConfigFile.h"
#include "cli/OptionValues.h"
#include "cli/Options.h"
#include "cli/RequestRules.h"

namespace ardelon {
namespace {

using std::chrono::milliseconds;

// Shows the grammar by its edges: digits may be missing before the point (".25") but not after it
// ("1."), and no sign, exponent, unit or blank is let through.
TEST(RequestOptionsTest, SecondsAreDigitsWithAnOptionalFraction) {
    struct Case {
        const char* text;
        std::optional<milliseconds> seconds;
    };
    // Digits past the third decimal are cut, not rounded: "1.2345" gives 1234 ms. The largest
    // value taken is 31622400 s, which is 366 days of 86400 s; one second more gives nullopt.
    const Case cases[] = {
        {"0", milliseconds(0)},
        {"2", milliseconds(2000)},
        {"0.5", milliseconds(500)},
        {".25", milliseconds(250)},
        {"1.2345", milliseconds(1234)},
        {"31622400", milliseconds(31622400000)},
        {"31622401", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"1s", std::nullopt},
        {"123456789", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSeconds(c.text), c.seconds);
    }
}

TEST(RequestOptionsTest, ProxyIsAnHttpHostAndPort) {
    struct Case {
        const char* text;
        std::optional<std::string> proxy;
    };
    // 65536 is one past the largest 16-bit port. A port must be decimal digits, so "0x50" and an
    // empty port after the colon fail too.
    const Case cases[] = {
        {"127.0.0.1:8080", "127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "127.0.0.1:8080"},
        {"HTTP://proxy.test", "proxy.test"},
        {"[::1]:3128", "[::1]:3128"},
        {"", std::nullopt},
        {"http://", std::nullopt},
        {"https://proxy.test:443", std::nullopt},
        {"socks5://proxy.test:1080", std::nullopt},
        {"proxy.test:0x50", std::nullopt},
        {"proxy.test:65536", std::nullopt},
        {"proxy.test:", std::nullopt},
        {"user:pw@proxy.test", std::nullopt},
        {"proxy.test/path", std::nullopt},
        {"proxy test", std::nullopt},
        {"a=proxy.test", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseProxy(c.text), c.proxy);
    }
}

// The page request's block: its default names written as it writes them,
// so that the line stands for the default; lines joined by CR LF, in GBK.
TEST(RequestOptionsTest, PageHeaderBlockWritesDefaultNamesAsTheRequestDoes) {
    // Names are matched without regard to case, but only the default ones are rewritten. An empty
    // value still leaves the blank after the colon, and no CR LF follows the last line.
    EXPECT_EQ(PageHeaderBlock({"content-type: text/plain", "ACCEPT:", "X-Other: a b"}),
              "Content-Type: text/plain\r\nAccept: \r\nX-Other: a b");
    // "名" in GBK (`printf '名' | iconv -t GBK | xxd`).
    EXPECT_EQ(PageHeaderBlock({"X-Name: \xe5\x90\x8d"}), "X-Name: \xc3\xfb");
    // A four-byte UTF-8 character has no GBK form, and one such character makes the whole block
    // nullopt.
    EXPECT_EQ(PageHeaderBlock({"X-Name: \xf0\x9f\x98\x80"}), std::nullopt);
}

// Reads `text` as if it were the file. The name given here is the one that error messages begin
// with, so the expected messages further down depend on it.
bool Read(const std::string& text, Arguments& into, std::string& error) {
    std::istringstream in(text);
    return ReadConfig(in, "ardelon-get.conf", into, error);
}

// The forms of a line, and what a value keeps.
TEST(RequestOptionsTest, ConfigLinesAreLongOptionsWithTheRestOfTheLineAsValue) {
    Arguments args;
    std::string error;
    ASSERT_TRUE(
        Read("# comment\n"
             "\n"
             "   \n"
             "--retries 5\n"
             "--jobs=3\r\n"
             "\t--continue\n"
             "--user-agent \t Mozilla/5.0 (X11; a=b)  \n"
             "--header=X-A: 1\n"
             "--header X-B: 2\n"
             "--new-folder\n"
             "--referer\tpage",
             args, error))
        << error;
    EXPECT_EQ(args.retries, 5);
    // The CR of a CR LF line end is not part of the value.
    EXPECT_EQ(args.jobs, 3);
    EXPECT_TRUE(args.resume);
    // The value starts after the blanks behind the name and loses those at its end; blanks and "="
    // inside it stay, so the "=" in "a=b" splits nothing.
    EXPECT_EQ(args.userAgent, "Mozilla/5.0 (X11; a=b)");
    // A repeated --header adds to the list in file order, whether written with "=" or a blank.
    EXPECT_EQ(args.headers, (std::vector<std::string>{"X-A: 1", "X-B: 2"}));
    EXPECT_TRUE(args.newFolder);
    EXPECT_EQ(args.name, "");
    // A tab separates as a blank does, and the last line counts without a line end.
    EXPECT_EQ(args.referer, "page");
    EXPECT_TRUE(args.positional.empty());
}

TEST(RequestOptionsTest, BadConfigLineIsNamedWithItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"--retries 1\n--jobs\n", "ardelon-get.conf:2: option '--jobs' needs a value"},
        {"#\nlink\n", "ardelon-get.conf:2: expected a long option (--name or --name VALUE), not 'link'"},
        {"--\n", "ardelon-get.conf:1: expected a long option (--name or --name VALUE), not '--'"},
        {"--help\n", "ardelon-get.conf:1: option '--help' has no place in the file"},
        {"--version\n", "ardelon-get.conf:1: option '--version' has no place in the file"},
        {"--timeout -1\n", "ardelon-get.conf:1: option '--timeout' takes a number of seconds, not '-1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Arguments args;
        std::string error;
        EXPECT_FALSE(Read(c.text, args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(RequestOptionsTest, ConfigFileIsInXdgConfigHomeElseHome) {
    EXPECT_EQ(ConfigFilePath("/x/config", "/home/u"), std::filesystem::path("/x/config/ardelon/ardelon-get.conf"));
    EXPECT_EQ(ConfigFilePath(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/ardelon/ardelon-get.conf"));
    // A relative or empty XDG_CONFIG_HOME is to be ignored.
    EXPECT_EQ(ConfigFilePath("", "/home/u"), std::filesystem::path("/home/u/.config/ardelon/ardelon-get.conf"));
    EXPECT_EQ(ConfigFilePath("rel", "/home/u"), std::filesystem::path("/home/u/.config/ardelon/ardelon-get.conf"));
    // With neither variable usable there is no path at all; an empty HOME counts as unset.
    EXPECT_EQ(ConfigFilePath(nullptr, nullptr), std::nullopt);
    EXPECT_EQ(ConfigFilePath(nullptr, ""), std::nullopt);
}

// -U, then --referer, then -H, a later line of a name replacing an earlier one.
TEST(RequestOptionsTest, HeaderLinesOfTheOptionsInCurlsOrderOfPrecedence) {
    Arguments args;
    args.userAgent = "A";
    args.referer = "http://r.test/";
    args.headers = {"X-A: 1", "user-agent: B", "Accept:", "x-a: 2"};
    // A replaced line goes and the later one keeps its own place and spelling: "user-agent: B"
    // removes the line of -U, "x-a: 2" removes "X-A: 1". "Accept:" stays although its value is
    // empty.
    EXPECT_EQ(RequestHeaderLines(args),
              (std::vector<std::string>{"Referer: http://r.test/", "user-agent: B", "Accept:", "x-a: 2"}));
    // The word "page" gives no Referer line here, so with the headers cleared only the line of -U
    // is left.
    args.referer = "page";
    args.headers.clear();
    EXPECT_EQ(RequestHeaderLines(args), (std::vector<std::string>{"User-Agent: A"}));
}

// --max-time bounds every request as curl's does (0: none); untold, only the
// page has a bound, so that a dripping page cannot hold the run forever.
TEST(RequestOptionsTest, MaxTimeBoundsEveryRequestAndThePageByDefault) {
    struct Case {
        std::vector<std::string> args;
        milliseconds page;
        milliseconds picture;
    };
    const Case cases[] = {
        {{}, milliseconds(300000), milliseconds(0)},
        {{"--max-time", "2.5"}, milliseconds(2500), milliseconds(2500)},
        {{"--max-time=0"}, milliseconds(0), milliseconds(0)},
    };
    for (const Case& c : cases) {
        // back() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        std::string error;
        const std::optional<Arguments> args = ParseArguments(c.args, error);
        ASSERT_TRUE(args) << error;
        // Made anew for each case, so that a limit set by one case cannot pass for the default of
        // another.
        AlbumRunSettings settings;
        ASSERT_TRUE(ApplyRequestOptions(*args, settings, error)) << error;
        EXPECT_EQ(settings.requests.pageTimeLimit, c.page);
        EXPECT_EQ(settings.requests.pictureTimeLimit, c.picture);
    }
}

}  // namespace
}  // namespace ardelon
