// SPDX-License-Identifier: MIT
#include "cli/LinkList.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "platform/system/StoppableRead.h"

namespace ardelon {

// Reads a list of links from a file or standard input and splits it into lines. ReadLinkList
// gathers the whole text first, within a size bound and until a stop, and only a complete read is
// passed on for parsing.
std::vector<std::string> ParseLinkList(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    std::vector<std::string> links;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without LF ends at the text's size; start then lies past it and the loop
        // ends.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string_view::npos || line[first] == '#') continue;
        // For "  ab\r" first is 2 and the last kept character is at 3, so the length is 3 + 1 - 2
        // = 2.
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        links.emplace_back(line);
    }
    return links;
}

std::optional<std::vector<std::string>> ReadLinkList(const std::string& fileArg, int standardInput,
                                                     const std::function<bool()>& stopped, std::string& error) {
    const bool fromStandardInput = fileArg == "-";
    const std::string shown = fromStandardInput ? "standard input" : "input file '" + fileArg + "'";
    // Without waiting in open(2) for a FIFO's writer, which may never come:
    // the read that follows waits for it, and for the stop.
    const int fd = fromStandardInput ? standardInput : ::open(fileArg.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = shown + ": cannot be read";
        return std::nullopt;
    }
    std::string text;
    const platform::StoppableReadOutcome outcome = platform::ReadUntilEndOrStop(fd, kMaxLinkListBytes, text, stopped);
    // Closed before the outcome is looked at, so every return below has it closed. Standard
    // input's descriptor is the caller's and stays open.
    if (!fromStandardInput) ::close(fd);
    switch (outcome) {
        case platform::StoppableReadOutcome::Read:
            return ParseLinkList(text);
        case platform::StoppableReadOutcome::TooLarge:
            error = shown + ": larger than " + std::to_string(kMaxLinkListBytes / (1024 * 1024)) + " MiB";
            return std::nullopt;
        case platform::StoppableReadOutcome::Stopped:
            // `error` is left as it was, which lets the caller tell a stop from a failure.
            return std::nullopt;
        case platform::StoppableReadOutcome::Failed:
            break;
    }
    error = shown + ": cannot be read";
    return std::nullopt;
}

}  // namespace ardelon
