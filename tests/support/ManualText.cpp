// SPDX-License-Identifier: MIT
#include "tests/support/ManualText.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string_view>

namespace ardelon::test {

// Scans help and manual text for option names, and fetches the page to scan. ListedOptions cuts
// each indented option line down to its tag and passes that to OptionNames, so both share one
// notion of a name; the set drops order and repeats. RenderedPage gives the text from which
// Section can cut one part.
OptionNameSet OptionNames(const std::string& text) {
    const auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    OptionNameSet names;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-' || (i > 0 && std::string_view(" \t\n,|[").find(text[i - 1]) == std::string_view::npos)) {
            continue;
        }
        const size_t dashes = text.compare(i, 2, "--") == 0 ? 2 : 1;
        if (i + dashes >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i + dashes]))) continue;
        size_t end = i + dashes;
        while (end < text.size() && isNameChar(text[end])) ++end;
        names.insert(text.substr(i, end - i));
        // The loop's ++i steps past the delimiter, still seen as text[i - 1]: in "-a,-b" the scan
        // resumes at 3 and finds "-b".
        i = end;
    }
    return names;
}

OptionNameSet ListedOptions(const std::string& text, int indent) {
    OptionNameSet names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || first == 0 || line[first] != '-') continue;
        if (indent >= 0 && first != static_cast<size_t>(indent)) continue;
        // Without a gap, find gives npos and the huge length makes substr keep the rest of the
        // line.
        const std::string head = line.substr(first, line.find("  ", first) - first);
        for (const std::string& name : OptionNames(head)) names.insert(name);
    }
    return names;
}

ProgramRun RenderedPage(const std::string& page) {
    ::setenv("MANWIDTH", "200", 1);
    return RunProgram("/usr/bin/man", {"--warnings", "-l", page});
}

std::string Section(const std::string& page, const std::string& name) {
    const size_t start = page.find("\n" + name + "\n");
    if (start == std::string::npos) return std::string();
    // The 2 counts the newlines on both sides of the heading.
    const size_t body = start + name.size() + 2;
    size_t end = body;
    while ((end = page.find('\n', end)) != std::string::npos && end + 1 < page.size() &&
           !std::isupper(static_cast<unsigned char>(page[end + 1]))) {
        ++end;
    }
    return page.substr(body, end == std::string::npos ? std::string::npos : end - body);
}

}  // namespace ardelon::test
