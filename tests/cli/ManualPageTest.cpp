// SPDX-License-Identifier: MIT
// ardelon-get's manual page and bash completion agree with the program: every
// option that `ardelon-get --help` lists is described in the page as man shows
// it, and is offered by the completion; and all three hold every row of the
// option table they are written from, so that a stale or broken generated
// file fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/OptionTable.h"
#include "tests/support/ProgramRun.h"

namespace ardelon::test {
namespace {

using Options = std::set<std::string>;

// The option names (-x, --name) in `text`: words that start with one or two
// dashes and a letter, after a space, "," "|" or "[" or at the start, with
// "=VALUE" and "[=VALUE]" cut off.
Options OptionNames(const std::string& text) {
    const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    Options names;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && std::string_view(" \t\n,|[").find(text[i - 1]) == std::string_view::npos)) {
            continue;
        }
        const size_t dashes = text.compare(i, 2, "--") == 0 ? 2 : 1;
        if (i + dashes >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i + dashes]))) continue;
        size_t end = i + dashes;
        while (end < text.size() && isNameChar(text[end])) ++end;
        names.insert(text.substr(i, end - i));
        i = end;
    }
    return names;
}

// The options of a help or manual text: those named at the start of its
// indented lines that begin with "-", up to the first gap of two spaces,
// where the description starts. `indent` (-1: any) is the exact indentation.
Options ListedOptions(const std::string& text, int indent) {
    Options names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || first == 0 || line[first] != '-') continue;
        if (indent >= 0 && first != static_cast<size_t>(indent)) continue;
        const std::string head = line.substr(first, line.find("  ", first) - first);
        for (const std::string& name : OptionNames(head)) names.insert(name);
    }
    return names;
}

Options HelpOptions() {
    const ProgramRun help = RunProgram(ARDELON_GET_PATH, {"--help"});
    EXPECT_EQ(help.exitStatus, 0) << help.err;
    const Options options = ListedOptions(help.out, -1);
    EXPECT_TRUE(options.count("--help") && options.count("--version")) << "--help lists no options:\n" << help.out;
    return options;
}

// The page as `man -l` shows it on a wide screen, and what groff warned about.
ProgramRun RenderedPage() {
    ::setenv("MANWIDTH", "200", 1);
    return RunProgram("/usr/bin/man", {"--warnings", "-l", ARDELON_MANUAL_PAGE});
}

// The section of a rendered page that starts with the heading `name`, up to
// the next heading (a line that begins with a capital letter).
std::string Section(const std::string& page, const std::string& name) {
    const size_t start = page.find("\n" + name + "\n");
    if (start == std::string::npos) return std::string();
    const size_t body = start + name.size() + 2;
    size_t end = body;
    while ((end = page.find('\n', end)) != std::string::npos && end + 1 < page.size() &&
           !std::isupper(static_cast<unsigned char>(page[end + 1]))) {
        ++end;
    }
    return page.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

TEST(ManualPageTest, RendersWithoutWarningsAndHasEverySection) {
    const ProgramRun man = RenderedPage();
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
    const ProgramRun man = RenderedPage();
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    const Options described = ListedOptions(Section(man.out, "OPTIONS"), 7);
    for (const std::string& option : HelpOptions()) {
        EXPECT_TRUE(described.count(option)) << option << " of --help has no entry in the manual page";
    }
}

// Every exit status that --help names is explained in EXIT STATUS.
TEST(ManualPageTest, ExplainsEveryExitStatusOfHelp) {
    const ProgramRun help = RunProgram(ARDELON_GET_PATH, {"--help"});
    const std::string statusText = help.out.substr(help.out.find("Exit status"));
    ASSERT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
    const ProgramRun man = RenderedPage();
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
    const ProgramRun man = RenderedPage();
    ASSERT_EQ(man.exitStatus, 0) << man.err;
    const Options described = ListedOptions(Section(man.out, "OPTIONS"), 7);
    const Options offered = OptionNames(Completions("-"));
    for (const OptionSpec& spec : OptionTable()) {
        SCOPED_TRACE(spec.name);
        const std::string shortName = spec.shortName.empty() ? "" : "-" + std::string(spec.shortName);
        const std::string tag = "\n  " + (shortName.empty() ? "" : shortName + ", ") + spec.LongForm();
        const size_t line = help.out.find(tag);
        ASSERT_NE(line, std::string::npos) << help.out;
        const std::string entry = help.out.substr(line, help.out.find("\n  -", line + 1) - line);
        if (spec.range) {
            EXPECT_NE(entry.find(std::to_string(spec.range->min) + " to " + std::to_string(spec.range->max)),
                      std::string::npos)
                << entry;
        }
        for (const std::string& name : {shortName, spec.LongForm()}) {
            if (name.empty()) continue;
            EXPECT_TRUE(described.count(name)) << name << " has no entry in the manual page";
            EXPECT_TRUE(offered.count(name)) << name << " is not completed";
        }
        if (spec.completion == ValueCompletion::Words) {
            std::string words;
            for (std::string_view word : spec.words) words += std::string(word) + "\n";
            EXPECT_EQ(Completions("", spec.LongForm()), words);
        }
    }
}

}  // namespace
}  // namespace ardelon::test
