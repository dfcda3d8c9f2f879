// SPDX-License-Identifier: MIT
// The command line read as getopt_long programs and wget read theirs. Each
// expectation is what `getopt -o qvcgfhi:U:H:P:n: -l ...` (util-linux, over
// glibc) or wget 1.21 makes of the same words, not what this parser happens
// to give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"

namespace ardelon {
namespace {

// What one command line must give: a few fields, or an error holding `error`.
struct Case {
    std::vector<std::string> args;
    std::string error{};  // empty: it is read
    bool quiet = false, verbose = false, resume = false, noClobber = false, pictures = false;
    std::optional<int> jobs{};
    std::optional<std::string> next{}, userAgent{}, directory{}, name{};
    std::vector<std::string> positional{};
    std::optional<std::size_t> wordAfterBareNewFolder{};
};

void Check(const Case& c, OptionSource source = OptionSource::CommandLine) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Arguments args;
    std::string error;
    const bool read = ParseArguments(c.args, args, error, source);
    if (!c.error.empty()) {
        EXPECT_FALSE(read);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        return;
    }
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(args.quiet, c.quiet);
    EXPECT_EQ(args.verbose, c.verbose);
    EXPECT_EQ(args.resume, c.resume);
    EXPECT_EQ(args.noClobber, c.noClobber);
    EXPECT_EQ(args.markupPictures, c.pictures);
    if (c.jobs) {
        EXPECT_EQ(args.jobs, *c.jobs);
    }
    EXPECT_EQ(args.next, c.next);
    EXPECT_EQ(args.userAgent, c.userAgent);
    EXPECT_EQ(args.directory, c.directory);
    if (c.name) {
        EXPECT_EQ(args.name, *c.name);
    }
    EXPECT_EQ(args.positional, c.positional);
    EXPECT_EQ(args.wordAfterBareNewFolder, c.wordAfterBareNewFolder);
}

TEST(OptionParsingTest, ShortFlagsBundleAndTheLaterOfQuietAndVerboseCounts) {
    const Case cases[] = {
        {.args = {"-qv"}, .verbose = true},
        {.args = {"-vq"}, .quiet = true},
        {.args = {"-qc", "L", "F"}, .quiet = true, .resume = true, .positional = {"L", "F"}},
        // wget's -nc: -n with the letter c in the same word, also in a bundle.
        {.args = {"-nc"}, .noClobber = true},
        {.args = {"-qnc"}, .quiet = true, .noClobber = true},
        {.args = {"-n", "c"}, .error = "unknown option '-n'"},
        {.args = {"-nx"}, .error = "unknown option '-nx'"},
        {.args = {"-qx"}, .error = "unknown option '-x'"},
        // A short option's value: the rest of the word, else the next word,
        // whatever it looks like.
        {.args = {"-Pdir", "L"}, .directory = "dir", .positional = {"L"}},
        {.args = {"-P", "dir", "L"}, .directory = "dir", .positional = {"L"}},
        {.args = {"-U", "-nc"}, .userAgent = "-nc"},
        {.args = {"-cU", "agent"}, .resume = true, .userAgent = "agent"},
        {.args = {"-i"}, .error = "option '-i' needs a value"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(OptionParsingTest, LongOptionsTakeAPrefixThatNamesThemAlone) {
    const Case cases[] = {
        {.args = {"--pict"}, .pictures = true},
        {.args = {"--jo=3"}, .jobs = 3},
        {.args = {"--no-cl"}, .noClobber = true},
        // An exact name wins over the longer names it begins.
        {.args = {"--next", "auto"}, .next = "auto"},
        {.args = {"--p"}, .error = "option '--p' is ambiguous; possibilities:"},
        {.args = {"--pa", "x"}, .error = "'--pattern' '--pages' '--pad'"},
        {.args = {"--no"}, .error = "'--no-clobber' '--no-proxy' '--no-config'"},
        {.args = {"--bogus"}, .error = "unknown option '--bogus'"},
        {.args = {"--help=x"}, .error = "option '--help' takes no value"},
        {.args = {"--input"}, .error = "option '--input-file' needs a value"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(OptionParsingTest, ValuesFollowAfterABlankOrAnEqualsSign) {
    const Case cases[] = {
        {.args = {"--jobs", "3"}, .jobs = 3},
        {.args = {"--jobs=3"}, .jobs = 3},
        {.args = {"--user-agent=a=b"}, .userAgent = "a=b"},
        {.args = {"--user-agent", "--quiet"}, .userAgent = "--quiet"},
        // A value that may be left out follows only "=": the next word is no
        // value, and it is marked as the one after a bare --new-folder.
        {.args = {"--new-folder=trip", "L", "F"}, .name = "trip", .positional = {"L", "F"}},
        {.args = {"--new-folder", "trip", "L", "F"},
         .name = "",
         .positional = {"trip", "L", "F"},
         .wordAfterBareNewFolder = 0},
        {.args = {"L", "--new-folder", "F"}, .name = "", .positional = {"L", "F"}, .wordAfterBareNewFolder = 1},
        // --next takes the next word whatever it is, as getopt_long does.
        {.args = {"--next", "http://a.example/", "."}, .next = "http://a.example/", .positional = {"."}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(OptionParsingTest, OptionsStandAnywhereUntilTheDoubleDash) {
    const Case cases[] = {
        {.args = {"L", "-q", "F"}, .quiet = true, .positional = {"L", "F"}},
        {.args = {"L", "--", "-q", "--pictures"}, .positional = {"L", "-q", "--pictures"}},
        {.args = {"-", "F"}, .positional = {"-", "F"}},
        {.args = {"", "F"}, .positional = {"", "F"}},
    };
    for (const Case& c : cases) Check(c);
    // Even where POSIX would end the options at the first other word.
    ::setenv("POSIXLY_CORRECT", "1", 1);
    Check({.args = {"L", "-q", "F"}, .quiet = true, .positional = {"L", "F"}});
    ::unsetenv("POSIXLY_CORRECT");
}

// The file holds no option that changes what the command line means, also
// when it is written shortened.
TEST(OptionParsingTest, ConfigurationFileRefusesTheOptionsOfTheCommandLineAlone) {
    for (const char* option : {"--help", "--hel", "--version", "--config=x", "--no-config", "--directory-prefix=d"}) {
        Check({.args = {option}, .error = "has no place in the file"}, OptionSource::ConfigFile);
    }
    Check({.args = {"--ret=3", "--quiet"}, .quiet = true}, OptionSource::ConfigFile);
}

}  // namespace
}  // namespace ardelon
