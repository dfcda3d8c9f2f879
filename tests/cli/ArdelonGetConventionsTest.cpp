// SPDX-License-Identifier: MIT
// The manners of a terminal program, as users of wget, curl and gallery-dl
// expect them: folders made when missing (and gone again when nothing was
// stored in them), -P, links without a scheme, words
// that are no address refused before any request, --config, and the 24-hour
// clock in dated folder names.
#include <gtest/gtest.h>

#include <locale.h>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ArdelonGetFixture.h"

namespace ardelon::test {
namespace {

namespace fs = std::filesystem;

// FOLDER and -P's DIR are made with their parents, and the run says so on
// standard error, as wget -P and curl --create-dirs make theirs.
TEST_F(ArdelonGetTest, MissingFolderIsMadeWithItsParentsAndTold) {
    const std::string link = Album({Picture("a.jpg", kJpeg)});
    const std::string schemeless = link.substr(std::string("http://").size());
    struct Case {
        const char* what;
        std::vector<std::string> args;  // the folder is "made/deep/FOLDER" in each
    };
    const fs::path deep = temp_.path() / "made" / "deep" / "folder";
    const Case cases[] = {
        {"FOLDER", {link, deep.string()}},
        {"-P DIR, every word a link", {"-P", deep.string(), link}},
        {"--directory-prefix=DIR after the link", {link, "--directory-prefix=" + deep.string()}},
        {"a link without a scheme is http://", {schemeless, deep.string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp_.path() / "made");
        const ProgramRun run = Get(c.args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, ExpectedOutput(1, 1));
        EXPECT_EQ(run.err, "ardelon-get: made the folder '" + deep.string() + "'\n");
        EXPECT_EQ(ReadFileBytes(deep / "1.jpg"), kJpeg);
    }
    // A folder that is there is not told.
    const ProgramRun again = Get({"-P", deep.string(), link});
    EXPECT_EQ(again.exitStatus, 0) << again.err;
    EXPECT_EQ(again.err, "");
}

// A FOLDER (or DIR) that this run made and stored nothing in goes again, with
// the parents made for it, as wget, which makes a folder only for a file to
// write, leaves none; a folder that was there before stays, and so does one
// that got a file.
TEST_F(ArdelonGetTest, FolderMadeForARunThatStoredNothingIsRemovedAgain) {
    server_.Route("/gone", Reply::Make("HTTP/1.1 404 Not Found", {}, ""));
    const std::string gone = server_.Url("/gone");
    const std::string none = Album({});
    const fs::path made = temp_.path() / "made";
    const fs::path deep = made / "deep" / "folder";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path before;  // made by the test first; "": nothing of `made`
        int exitStatus;
        fs::path left;  // what is left of `made` afterwards; "": nothing
    };
    const Case cases[] = {
        {"the page did not come", {gone, deep.string()}, "", 3, ""},
        {"-P DIR", {"-P", deep.string(), gone}, "", 3, ""},
        {"a page without pictures", {none, deep.string()}, "", 0, ""},
        {"a parent that was there stays", {gone, deep.string()}, made, 3, made},
        {"a FOLDER that was there stays", {gone, deep.string()}, deep, 3, deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(made);
        if (!c.before.empty()) fs::create_directories(c.before);
        const ProgramRun run = Get(c.args);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_FALSE(lines.empty());
        if (c.before == deep) {
            EXPECT_EQ(run.err.find("folder '"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(lines.front(), "ardelon-get: made the folder '" + deep.string() + "'");
            EXPECT_EQ(lines.back(),
                      "ardelon-get: removed the folder '" + deep.string() + "' again, as nothing was stored in it");
        }
        EXPECT_EQ(fs::exists(made), !c.left.empty());
        if (!c.left.empty()) {
            EXPECT_TRUE(fs::is_directory(c.left));
            EXPECT_TRUE(fs::is_empty(c.left));
        }
    }
}

// Words that cannot be a page are refused in plain words with status 2, and
// no request goes out for any link of the run.
TEST_F(ArdelonGetTest, WordThatIsNoAddressIsRefusedBeforeAnyRequest) {
    const std::string link = Album({Picture("a.jpg", kJpeg)});
    const std::string folder = folder_.string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"trip", folder}, "LINK 'trip' is no address"},
        {{"", folder}, "LINK '' is empty"},
        {{link, "ftp://127.0.0.1/album", folder}, "LINK 'ftp://127.0.0.1/album' is not an http or https address"},
        // A NAME meant with a space is never a link, and the hint says how to write it;
        // a word that names no sub-folder gets the refusal --new-folder=NAME gets instead.
        {{"--new-folder", "trip", link, folder}, "to name the new folder, write --new-folder=trip"},
        {{"--new-folder", "127.0.0.1/x", link, folder},
         "(http://...); option '--new-folder' takes the NAME of one sub-folder of FOLDER (not '.' or '..', no "
         "'/'), not '127.0.0.1/x'"},
        {{"--new-folder", "..", link, folder}, "option '--new-folder' takes the NAME of one sub-folder of FOLDER"},
        {{"--new-folder", "../escape", link, folder},
         "option '--new-folder' takes the NAME of one sub-folder of FOLDER (not '.' or '..', no '/'), not "
         "'../escape'"},
        {{"-P", folder, link, "trip"}, "LINK 'trip' is no address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ProgramRun run = Get(c.args);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("ardelon-get: LINK ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_EQ(server_.RequestCount(), 0u);
    EXPECT_TRUE(Entries(folder_).empty());
    // A link with its scheme after a bare --new-folder is a link, as it always was.
    const ProgramRun dated = Get({"--new-folder", link, folder});
    EXPECT_EQ(dated.exitStatus, 0) << dated.err;
    EXPECT_EQ(Entries(folder_).size(), 1u);
}

// --config names the file read instead of the usual one; "#" after a blank
// starts a comment there, inside a word it does not.
TEST_F(ArdelonGetTest, ConfigOptionNamesTheFileAndCommentsMayFollowAValue) {
    const std::string link = Album({Picture("1.jpg", kJpeg)});
    const fs::path own = temp_.path() / "own.conf";
    std::ofstream(own) << "--header X-Own: yes   # this run's header\n"
                          "--referer http://r.example/#top\n"
                          "--retries 1 # one more try\n";
    fs::create_directories(ConfigHome() / "ardelon");
    std::ofstream(ConfigHome() / "ardelon" / "ardelon-get.conf") << "--header X-Usual: yes\n";

    const ProgramRun run = Get({"--config", own.string(), link, folder_.string()});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<ReceivedRequest> pictures = RequestsAt(server_, "/p/1.jpg");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(HasLine(pictures[0], "X-Own: yes")) << pictures[0].Head();
    EXPECT_TRUE(HasLine(pictures[0], "Referer: http://r.example/#top")) << pictures[0].Head();
    EXPECT_EQ(pictures[0].Head().find("X-Usual"), std::string::npos);

    const ProgramRun missing = Get({"--config", (temp_.path() / "none.conf").string(), link, folder_.string()});
    EXPECT_EQ(missing.exitStatus, 2);
    EXPECT_NE(missing.err.find("none.conf"), std::string::npos) << missing.err;
}

// Under a locale with a 12-hour clock the dated folder still has 15 (or 16,
// should the hour turn meanwhile) at a quarter past three in the afternoon:
// the run's TZ puts the local time there, whenever the test runs.
TEST_F(ArdelonGetTest, DatedFolderUsesTheTwentyFourHourClockWhateverTheLocale) {
    const char* twelveHour = "en_US.UTF-8";
    locale_t probe = newlocale(LC_TIME_MASK, twelveHour, nullptr);
    if (!probe) GTEST_SKIP() << twelveHour << " is not installed";
    freelocale(probe);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // POSIX TZ: "ARD-K" is K hours east of UTC.
    const int east = (15 - utc.tm_hour + 24) % 24;
    RunOptions options;
    options.environment = {"LC_ALL=" + std::string(twelveHour), "TZ=ARD-" + std::to_string(east)};
    const std::string link = Album({Picture("a.jpg", kJpeg)});

    const ProgramRun run = Get({"--new-folder", link, folder_.string()}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::set<std::string> made = Entries(folder_);
    ASSERT_EQ(made.size(), 1u);
    const std::string hour = "\xe6\x97\xb6";  // 时
    const std::string name = *made.begin();
    EXPECT_TRUE(name.find(" 15" + hour) != std::string::npos || name.find(" 16" + hour) != std::string::npos) << name;
}

}  // namespace
}  // namespace ardelon::test
