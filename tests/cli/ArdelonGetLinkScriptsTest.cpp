// SPDX-License-Identifier: MIT
// Links in any script, from the command line, from an input file and from
// an input file the configuration file names: each page asked for as a
// browser asks, its host in IDNA form and the rest percent-encoded UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// Where a link reaches the program.
enum class Given { CommandLine, InputFile, ConfigFile };

struct LinkCase {
    const char* what;
    Given given;
    std::string link;    // UTF-8, as the user writes it
    std::string target;  // the request line's target at the proxy
    std::string host;    // its Host header
};

// Derived with Python: the host by "한국.invalid".encode("idna") and
// "пример.invalid".encode("idna"), the path and query by
// urllib.parse.quote(text.encode("utf-8"), safe="") of each name.
const LinkCase kCases[] = {
    {"Hangul path", Given::CommandLine, "http://pages.invalid/\xEC\x82\xAC\xEC\xA7\x84 \xEC\x95\xA8\xEB\xB2\x94",
     "http://pages.invalid/%EC%82%AC%EC%A7%84%20%EC%95%A8%EB%B2%94", "pages.invalid"},
    {"Hangul host", Given::CommandLine, "http://\xED\x95\x9C\xEA\xB5\xAD.invalid/album",
     "http://xn--3e0b707e.invalid/album", "xn--3e0b707e.invalid"},
    {"Hangul host without a scheme", Given::CommandLine, "\xED\x95\x9C\xEA\xB5\xAD.invalid/a",
     "http://xn--3e0b707e.invalid/a", "xn--3e0b707e.invalid"},
    {"Hangul query in an input file", Given::InputFile, "http://pages.invalid/q?t=\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
     "http://pages.invalid/q?t=%ED%95%9C%EA%B5%AD%EC%96%B4", "pages.invalid"},
    {"Cyrillic host and Hangul path in a file the configuration names", Given::ConfigFile,
     "http://\xD0\xBF\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80.invalid/\xED\x95\x9C\xEA\xB5\xAD",
     "http://xn--e1afmkfd.invalid/%ED%95%9C%EA%B5%AD", "xn--e1afmkfd.invalid"},
};

TEST_F(ArdelonGetTest, LinksInAnyScriptAreAskedForAsABrowserAsks) {
    TestHttpServer proxy;
    const std::string picture = "http://pics.invalid/p/1.jpg";
    int k = 0;
    for (const LinkCase& c : kCases) {
        SCOPED_TRACE(c.what);
        proxy.RouteTarget(c.target, Reply::Page("<html>" + PictureElement(picture) + "</html>"));
        std::vector<std::string> args = {"--no-config", "-g", "--proxy", proxy.HostPort()};
        const fs::path list = temp_.path() / ("links" + std::to_string(++k) + ".txt");
        if (c.given == Given::CommandLine) {
            args.push_back(c.link);
        } else {
            std::ofstream(list) << c.link << "\n";
        }
        if (c.given == Given::InputFile) args.insert(args.end(), {"-i", list.string()});
        if (c.given == Given::ConfigFile) {
            const fs::path config = temp_.path() / ("run" + std::to_string(k) + ".conf");
            std::ofstream(config) << "--input-file " << list.string() << "\n";
            args[0] = "--config=" + config.string();
        }
        const std::size_t before = proxy.RequestCount();
        const ProgramRun run = Get(args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, picture + "\n");
        const std::vector<ReceivedRequest> requests = proxy.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().target, c.target);
        EXPECT_EQ(requests.back().Header("Host"), c.host);
    }
}

}  // namespace
}  // namespace ardelon::test
