// SPDX-License-Identifier: MIT
#include "cli/OptionDocs.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "cli/OptionTable.h"

namespace ardelon {
namespace {

// Builds the help text, the manual page's option entries and the bash completion script by walking
// OptionTable(), so a new row with the known kinds of value and completion appears in all three.
// The builders visit the rows in table order and share no state. Small helpers turn one row, or
// the rows of one completion kind, into a piece of text. The help is plain and laid out by Wrap;
// the manual entries escape names and values with Roff but take a row's manual text as it is; the
// script turns rows into case branches. WithOptionEntries then puts the manual entries into a
// page.
constexpr std::string_view kHelpHead =
    "Usage: ardelon-get [OPTION]... LINK [LINK]... FOLDER\n"
    "       ardelon-get [OPTION]... -i FILE [LINK]... FOLDER\n"
    "       ardelon-get [OPTION]... -P DIR LINK [LINK]...\n"
    "       ardelon-get -g [OPTION]... LINK [LINK]...\n"
    "       ardelon-get --help | --version\n"
    "\n"
    "Saves every picture of the album page at LINK into FOLDER as 1.jpg, 2.jpg, ...\n"
    "With several links each album goes into a new sub-folder of FOLDER named after its link.\n"
    "A LINK without a scheme is taken as http://; FOLDER is made, with its parents, when missing.\n"
    "Short flags may be bundled (-qc), a long option shortened to a prefix that names it alone,\n"
    "and a value given as --opt VALUE or --opt=VALUE.\n"
    "\n";

// Exit statuses, file names and option names in this text are written by hand, not read from the
// table, so a change to any of them has to be made here as well.
constexpr std::string_view kHelpTail =
    "\n"
    "Standard output gets the run log: the number of pictures found, then one line per picture;\n"
    "with several albums each album's log follows a line that names its folder.\n"
    "When standard error is a terminal it shows a progress line while pictures come, and a summary\n"
    "line at the end of each album. Interrupted (Ctrl-C, SIGTERM, SIGHUP), the pictures in flight\n"
    "keep what came as N.jpg.part, which -c completes; the exit status is then 128 + the signal.\n"
    "A second interrupt ends at once.\n"
    "Exit status: 0 every picture stored, 1 some picture failed or a folder could not be made,\n"
    "2 wrong usage or bad input (nothing fetched), 3 the page could not be fetched, 4 the page came\n"
    "incomplete (the pictures found in what came are saved; also when a later page of --next did not\n"
    "come whole), 5 standard output could not be written.\n"
    "With several albums it is the worst of theirs, in the order 5, 3, 4, 1, 0.\n"
    "\n"
    "Options are first read from $XDG_CONFIG_HOME/ardelon/ardelon-get.conf (else\n"
    "~/.config/ardelon/ardelon-get.conf, or the FILE of --config): one long option per line, as on\n"
    "the command line, without quotes; # starts a comment, at the start of a line or after a blank.\n"
    "The command line's options come after them.\n";

// Where the descriptions of --help start, and how wide its lines are at most.
constexpr std::size_t kHelpColumn = 26;
// Wrap compares this with std::string sizes, so it counts bytes: a description with characters
// outside ASCII breaks earlier than its shown width asks for.
constexpr std::size_t kHelpWidth = 100;

// The value part after the long name: " FILE", "=SIZE", "[=NAME]".
std::string ValuePart(const OptionRow& row) {
    switch (row.value) {
        case OptionValue::None:
            return "";
        case OptionValue::Required:
            return (row.shownWithEquals ? "=" : " ") + row.ShownValueName();
        case OptionValue::AfterEquals:
            return "[=" + row.ShownValueName() + "]";
    }
    // Reached only when row.value is none of the three cases; without it the function would run
    // off its end.
    return "";
}

// The range and the default, as the end of a description.
std::string RangeAndDefault(const OptionRow& row) {
    std::string text;
    // --pad has a range but no default text, so its description ends in ", 0 to 9" and nothing
    // follows.
    if (row.range) text += ", " + std::to_string(row.range->min) + " to " + std::to_string(row.range->max);
    if (!row.defaultText.empty()) text += " (default " + row.defaultText + ")";
    return text;
}

// `words` laid out from `column` on, at most kHelpWidth wide, the first line
// starting where `line` ends.
void Wrap(std::string& out, std::string line, const std::string& text) {
    // Reading with >> splits at any white space, so runs of blanks in the help text collapse to
    // one.
    std::istringstream words(text);
    bool first = true;
    for (std::string word; words >> word; first = false) {
        // The added 1 is the blank before the word. The first word is exempt, because `line`
        // already ends in the blanks that lead to the description; a break there would leave the
        // option alone on its line. A single word wider than the space left still goes out whole.
        if (!first && line.size() + 1 + word.size() > kHelpWidth) {
            out += line + "\n";
            line = std::string(kHelpColumn, ' ') + word;
        } else {
            line += (first ? "" : " ") + word;
        }
    }
    // The loop writes a line only when the next one starts, so the last line is still pending
    // here.
    out += line + "\n";
}

// A name or value in roff: every "-" a real minus, so that it can be typed
// as shown and searched for.
std::string Roff(std::string_view text) {
    std::string out;
    // A backslash has to be replaced too, since roff would read it as the start of an escape:
    // "input-file" becomes "input\-file", and a lone "\" becomes "\e".
    for (char c : text) out += c == '-' ? "\\-" : c == '\\' ? "\\e" : std::string(1, c);
    return out;
}

std::string RoffValuePart(const OptionRow& row) {
    // Mirrors ValuePart with fonts added: the value's name is italic and the equals sign bold, so
    // --max-filesize gets "\fB=\fR\fISIZE\fR". ValuePart and this switch must treat a new kind of
    // value alike, or --help and the manual disagree.
    const std::string value = "\\fI" + Roff(row.ShownValueName()) + "\\fR";
    switch (row.value) {
        case OptionValue::None:
            return "";
        case OptionValue::Required:
            return row.shownWithEquals ? "\\fB=\\fR" + value : " " + value;
        case OptionValue::AfterEquals:
            return "[\\fB=\\fR" + value + "]";
    }
    return "";
}

// Words of the completion: the names, "--name=" for a value that follows
// only "=", "--name=word" for the words an option suggests.
std::string CompletedWords() {
    std::string words, line;
    const auto add = [&](const std::string& word) {
        // The line breaks end up inside the script's single-quoted list. They do no harm there, as
        // compgen -W splits the list at IFS, which holds the newline by default.
        if (!line.empty() && line.size() + 1 + word.size() > 96) {
            words += line + "\n        ";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    };
    for (const OptionRow& row : OptionTable()) {
        if (!row.shortName.empty()) add("-" + std::string(row.shortName));
        add(row.LongForm());
        if (row.value == OptionValue::AfterEquals || row.shownWithEquals) add(row.LongForm() + "=");
        // Rows with completion Words are left out here; their words are offered only after the
        // option as a separate word. --next is a Text row with a word, so it gives "--next=auto".
        if (row.completion == ValueCompletion::Text) {
            for (std::string_view word : row.words) add(row.LongForm() + "=" + std::string(word));
        }
    }
    // `line` holds the words gathered since the last break, which `add` has not moved to `words`.
    return words + line;
}

// The case pattern of the options whose value `completion` completes, as
// they appear before the value ("-i | --input-file").
std::string ValueCase(const OptionRow& row) {
    return (row.shortName.empty() ? "" : "-" + std::string(row.shortName) + " | ") + row.LongForm();
}

std::string CasesOf(ValueCompletion completion) {
    std::string cases;
    for (const OptionRow& row : OptionTable()) {
        // The cases are matched against the word before the cursor, so only options whose value is
        // a word of its own belong here. --new-folder takes its value after "=" alone and is
        // passed over, though its completion is Text.
        if (row.completion != completion || row.value != OptionValue::Required) continue;
        // Text options that suggest words get a branch of their own in CompletionScript. Listed
        // here too, they would stand in two branches, and bash runs only the first that matches.
        if (completion == ValueCompletion::Text && !row.words.empty()) continue;
        // For File this gives "-i | --input-file | --cookies | --download-archive | --cacert |
        // --config", in table order.
        cases += (cases.empty() ? "" : " | ") + ValueCase(row);
    }
    return cases;
}

}  // namespace

std::string HelpText() {
    std::string out(kHelpHead);
    for (const OptionRow& row : OptionTable()) {
        std::string tag = "  ";
        if (!row.shortName.empty()) tag += "-" + std::string(row.shortName) + ", ";
        // "  -i, --input-file FILE" has 23 characters and gets 3 blanks to reach column 26. "
        // --download-archive FILE" has 25, too many for two blanks before that column, so its
        // description starts one column late.
        tag += row.LongForm() + ValuePart(row);
        // Two blanks at least between the option and its description.
        tag += tag.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - tag.size(), ' ') : "  ";
        Wrap(out, tag, row.help + RangeAndDefault(row));
    }
    out += kHelpTail;
    return out;
}

std::string ManualOptionEntries() {
    std::string out;
    for (const OptionRow& row : OptionTable()) {
        out += ".TP\n";
        if (!row.shortName.empty()) {
            out += "\\fB\\-" + Roff(row.shortName) + "\\fR";
            // The short form shows its value only when the value is required; a value that follows
            // only "=" is shown with the long name alone.
            if (row.value == OptionValue::Required) out += " \\fI" + Roff(row.ShownValueName()) + "\\fR";
            out += ", ";
        }
        out += "\\fB\\-\\-" + Roff(row.name) + "\\fR" + RoffValuePart(row) + "\n";
        // The row's manual text is roff already; running it through Roff would turn its requests
        // and font changes into visible characters. It ends without a line break, so one is added
        // to keep what follows on a line of its own.
        out += row.manual + "\n";
        if (row.range) {
            out += "From " + std::to_string(row.range->min) + " to " + std::to_string(row.range->max) +
                   (row.defaultText.empty() ? ".\n" : "; the default is " + row.defaultText + ".\n");
        } else if (!row.defaultText.empty()) {
            out += "Default: " + row.defaultText + ".\n";
        }
        if (!row.inConfigFile) out += "Not in the configuration file.\n";
    }
    return out;
}

std::string CompletionScript() {
    std::string out =
        "# SPDX-License-Identifier: MIT\n"
        "# bash completion for ardelon-get, written by the build from its option table:\n"
        "# the options, file and folder names for the values that name them, the\n"
        "# words of the options that take words. Links and FOLDER fall back to file\n"
        "# names.\n"
        "\n"
        "_ardelon_get() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
        "    local prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local options='" +
        CompletedWords() +
        "'\n"
        "\n"
        "    COMPREPLY=()\n"
        "    case $prev in\n";
    // The file branch returns with COMPREPLY empty, and "complete -o default" at the script's end
    // then falls back to file names.
    const std::string files = CasesOf(ValueCompletion::File);
    if (!files.empty())
        out += "        " + files + ")\n            return 0 # bash's own file name completion\n            ;;\n";
    const std::string folders = CasesOf(ValueCompletion::Folder);
    if (!folders.empty()) {
        out += "        " + folders +
               ")\n            COMPREPLY=($(compgen -d -- \"$cur\"))\n            return 0\n"
               "            ;;\n";
    }
    for (const OptionRow& row : OptionTable()) {
        if (row.words.empty() || row.value != OptionValue::Required) continue;
        std::string words;
        // The words go between single quotes and are split at blanks, so a word in the table must
        // hold neither.
        for (std::string_view word : row.words) words += (words.empty() ? "" : " ") + std::string(word);
        out += "        " + ValueCase(row) + ")\n            COMPREPLY=($(compgen -W '" + words +
               "' -- \"$cur\"))\n            return 0\n            ;;\n";
    }
    // These options have nothing to offer; turning off the default completion keeps bash from
    // suggesting file names for a number or a pattern.
    const std::string texts = CasesOf(ValueCompletion::Text);
    if (!texts.empty()) {
        out += "        " + texts +
               ")\n            # A number, a pattern or a text: nothing sensible to offer.\n"
               "            compopt +o default 2>/dev/null\n            return 0\n            ;;\n";
    }
    std::string afterEquals;
    for (const OptionRow& row : OptionTable()) {
        // File and Folder options stay out, so that the default completion is not switched off for
        // them. The pattern is written below without a test for empty, so the table must keep at
        // least one row that passes here.
        if (row.value != OptionValue::None && row.completion != ValueCompletion::File &&
            row.completion != ValueCompletion::Folder) {
            afterEquals += (afterEquals.empty() ? "" : " | ") + row.LongForm() + "=*";
        }
    }
    // The "--name=*" patterns have to come before "-*": "--jobs=3" matches both, and the first
    // match decides.
    out +=
        "    esac\n"
        "    case $cur in\n"
        "        " +
        afterEquals +
        ")\n"
        "            compopt +o default 2>/dev/null\n"
        "            ;;\n"
        "        -*)\n"
        "            COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
        "            # A completion that ends in \"=\" wants its value right after it.\n"
        "            [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null\n"
        "            ;;\n"
        "    esac\n"
        "    return 0\n"
        "}\n"
        "complete -o default -F _ardelon_get ardelon-get\n";
    return out;
}

std::string WithOptionEntries(const std::string& page) {
    // The marker is a roff comment, so a page that still holds it renders without a trace of it.
    // Its line break is part of the search text and is replaced with it; the entries bring their
    // own.
    const std::string marker = ".\\\" OPTION ENTRIES\n";
    const std::size_t at = page.find(marker);
    if (at == std::string::npos) return page;
    // Only the first marker is replaced; a second one would stay in the page as a comment.
    return page.substr(0, at) + ManualOptionEntries() + page.substr(at + marker.size());
}

}  // namespace ardelon
