// SPDX-License-Identifier: MIT
// The built window program asked from a terminal, as Qt programs that read
// their command line answer: --help and --version need no display, and
// without one it says so in a line and ends with status 1 (not Qt's abort);
// its manual page has an entry for every option its --help lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ManualText.h"
#include "tests/support/ProgramRun.h"

namespace ardelon::test {
namespace {

// No display of any kind, and Qt told to use the X11 one.
RunOptions WithoutDisplay() {
    RunOptions options;
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb"};
    return options;
}

TEST(WindowProgramTest, HelpAndVersionAreAnsweredWithoutADisplay) {
    struct Case {
        std::vector<std::string> args;
        std::string start;  // what standard output begins with
    };
    const Case cases[] = {
        {{"--help"}, "Usage: "},
        {{"-h"}, "Usage: "},
        {{"--version"}, "ardelon " ARDELON_VERSION "\n"},
        {{"-v"}, "ardelon " ARDELON_VERSION "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const ProgramRun run = RunProgram(ARDELON_PATH, c.args, WithoutDisplay());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out.rfind(c.start, 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    const ProgramRun help = RunProgram(ARDELON_PATH, {"--help"}, WithoutDisplay());
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
}

// Each option --help lists works without a display (Qt's --help-all would
// not) and has its entry in the manual page's OPTIONS.
TEST(WindowProgramTest, EveryOptionOfHelpWorksWithoutADisplayAndHasAManualEntry) {
    const ProgramRun help = RunProgram(ARDELON_PATH, {"--help"}, WithoutDisplay());
    ASSERT_EQ(help.exitStatus, 0) << help.err;
    const OptionNameSet listed = ListedOptions(help.out, -1);
    EXPECT_TRUE(listed.count("--help") && listed.count("--version")) << help.out;
    const ProgramRun man = RenderedPage(ARDELON_MANUAL_PAGE);
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    EXPECT_EQ(man.err, "") << "groff warns about the page";
    const OptionNameSet described = ListedOptions(Section(man.out, "OPTIONS"), kManualEntryIndent);
    for (const std::string& option : listed) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(described.count(option)) << "no entry in the manual page";
        const ProgramRun run = RunProgram(ARDELON_PATH, {option}, WithoutDisplay());
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_NE(run.out, "");
    }
}

TEST(WindowProgramTest, WithoutADisplayItSaysSoInOneLineAndEndsWithStatus1) {
    const ProgramRun run = RunProgram(ARDELON_PATH, {}, WithoutDisplay());
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "ardelon: no display to show the window on (DISPLAY or WAYLAND_DISPLAY); ardelon-get needs none\n");
}

}  // namespace
}  // namespace ardelon::test
