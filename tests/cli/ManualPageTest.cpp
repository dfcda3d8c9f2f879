// SPDX-License-Identifier: MIT
// ardelon-get's manual page and bash completion agree with the program: every
// option that `ardelon-get --help` lists is described in the page as man shows
// it, and is offered by the completion; and all three hold every row of the
// option table they are written from, so that a stale or broken generated
// file fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "cli/OptionTable.h"
#include "tests/support/ManualText.h"
#include "tests/support/ProgramRun.h"

namespace ardelon::test {
namespace {

using Options = OptionNameSet;

Options HelpOptions() {
    const ProgramRun help = RunProgram(ARDELON_GET_PATH, {"--help"});
    EXPECT_EQ(help.exitStatus, 0) << help.err;
    const Options options = ListedOptions(help.out, -1);
    EXPECT_TRUE(options.count("--help") && options.count("--version")) << "--help lists no options:\n" << help.out;
    return options;
}

// The page as man shows it.
ProgramRun ThisPage() { return RenderedPage(ARDELON_MANUAL_PAGE); }

TEST(ManualPageTest, RendersWithoutWarningsAndHasEverySection) {
    const ProgramRun man = ThisPage();
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    EXPECT_EQ(man.err, "") << "groff warns about the page";
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "ENVIRONMENT", "FILES",
                                "EXAMPLES", "SEE ALSO"}) {
        EXPECT_NE(Section(man.out, section), "") << section << " is missing";
    }
    EXPECT_NE(man.out.find("ardelon-get - save every picture"), std::string::npos) << "NAME line, as whatis reads it";
}

// Each option of --help has an entry of its own in OPTIONS: a tag line at the
// page's entry indentation, not just a mention somewhere in the text.
TEST(ManualPageTest, DescribesEveryOptionOfHelp) {
    const ProgramRun man = ThisPage();
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    const Options described = ListedOptions(Section(man.out, "OPTIONS"), kManualEntryIndent);
    for (const std::string& option : HelpOptions()) {
        EXPECT_TRUE(described.count(option)) << option << " of --help has no entry in the manual page";
    }
}

// Every exit status that --help names is explained in EXIT STATUS.
TEST(ManualPageTest, ExplainsEveryExitStatusOfHelp) {
    const ProgramRun help = RunProgram(ARDELON_GET_PATH, {"--help"});
    const std::string statusText = help.out.substr(help.out.find("Exit status"));
    ASSERT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
    const ProgramRun man = ThisPage();
    const std::string section = Section(man.out, "EXIT STATUS");
    // The statuses are the numbers in that text, each followed by a space.
    for (size_t i = 0; i < statusText.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(statusText[i])) ||
            (i > 0 && std::isdigit(static_cast<unsigned char>(statusText[i - 1])))) {
            continue;
        }
        size_t end = i;
        while (end < statusText.size() && std::isdigit(static_cast<unsigned char>(statusText[end]))) ++end;
        if (end == statusText.size() || statusText[end] != ' ') continue;
        const std::string status = statusText.substr(i, end - i);
        EXPECT_NE(section.find("\n       " + status + "      "), std::string::npos)
            << "exit status " << status << " is not explained";
    }
}

// What the completion function offers for the word `word` as the last one,
// after `prev` when one is given.
std::string Completions(const std::string& word, const std::string& prev = "") {
    const std::string script =
        "source \"$0\" || exit 1\n"
        "registered=$(complete -p ardelon-get) || exit 1\n"
        "function=${registered##*-F }; function=${function%% *}\n"
        "if [ -n \"$2\" ]; then COMP_WORDS=(ardelon-get \"$2\" \"$1\"); COMP_CWORD=2;\n"
        "else COMP_WORDS=(ardelon-get \"$1\"); COMP_CWORD=1; fi\n"
        "\"$function\" ardelon-get \"$1\" \"${2:-ardelon-get}\"\n"
        "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
    const ProgramRun bash = RunProgram("/bin/bash", {"-c", script, ARDELON_COMPLETION, word, prev});
    EXPECT_EQ(bash.exitStatus, 0) << bash.err;
    EXPECT_EQ(bash.err, "");
    return bash.out;
}

TEST(CompletionTest, CompletesOptionPrefixes) {
    EXPECT_EQ(Completions("--ret"), "--retries\n");
    EXPECT_EQ(Completions("--refer"), "--referer\n--referer=page\n");
    EXPECT_EQ(Completions("--print"), "--print-urls\n");
    EXPECT_EQ(Completions("--nothing-like-this"), "\n");
}

TEST(CompletionTest, OffersEveryOptionOfHelp) {
    const Options offered = OptionNames(Completions("-"));
    for (const std::string& option : HelpOptions()) {
        EXPECT_TRUE(offered.count(option)) << option << " of --help is not completed";
    }
}

// Every row of the option table, in each text made from it: its line in
// --help (with its range), its entry in the manual page as man shows it, its
// names in the completion, and the words it takes after it.
TEST(OptionDocsTest, HelpManualAndCompletionHoldEveryRowOfTheTable) {
    const ProgramRun help = RunProgram(ARDELON_GET_PATH, {"--help"});
    ASSERT_EQ(help.exitStatus, 0) << help.err;
    const ProgramRun man = ThisPage();
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    const Options described = ListedOptions(Section(man.out, "OPTIONS"), kManualEntryIndent);
    const Options offered = OptionNames(Completions("-"));
    for (const OptionRow& row : OptionTable()) {
        SCOPED_TRACE(row.name);
        const std::string shortName = row.shortName.empty() ? "" : "-" + std::string(row.shortName);
        const std::string tag = "\n  " + (shortName.empty() ? "" : shortName + ", ") + row.LongForm();
        const size_t line = help.out.find(tag);
        ASSERT_NE(line, std::string::npos) << help.out;
        const std::string entry = help.out.substr(line, help.out.find("\n  -", line + 1) - line);
        if (row.range) {
            EXPECT_NE(entry.find(std::to_string(row.range->min) + " to " + std::to_string(row.range->max)),
                      std::string::npos)
                << entry;
        }
        for (const std::string& name : {shortName, row.LongForm()}) {
            if (name.empty()) continue;
            EXPECT_TRUE(described.count(name)) << name << " has no entry in the manual page";
            EXPECT_TRUE(offered.count(name)) << name << " is not completed";
        }
        if (row.completion == ValueCompletion::Words) {
            std::string words;
            for (std::string_view word : row.words) words += std::string(word) + "\n";
            EXPECT_EQ(Completions("", row.LongForm()), words);
        }
    }
}

}  // namespace
}  // namespace ardelon::test
