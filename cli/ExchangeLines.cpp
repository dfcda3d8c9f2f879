// SPDX-License-Identifier: MIT
#include "cli/ExchangeLines.h"

#include "cli/ShownText.h"

namespace ardelon {

std::string ShownRequestLine(std::string_view line) {
    const std::size_t targetStart = line.find(' ');
    // A missing first space carries npos over, so a line without two spaces is shown whole.
    const std::size_t targetEnd = targetStart == std::string_view::npos ? targetStart : line.find(' ', targetStart + 1);
    if (targetEnd == std::string_view::npos) return ShownText(line);
    const std::string target(line.substr(targetStart + 1, targetEnd - targetStart - 1));
    // The spaces stay with the outer pieces, so "GET /a.jpg HTTP/1.0" is put together again
    // unchanged; only a target holding "://" is treated as an address.
    return ShownText(line.substr(0, targetStart + 1)) +
           (target.find("://") != std::string::npos ? ShownAddress(target) : ShownText(target)) +
           ShownText(line.substr(targetEnd));
}

platform::ExchangeObserver ExchangeLines(Terminal& terminal) {
    platform::ExchangeObserver observer;
    // Both callbacks keep a reference to the terminal, which must therefore outlive the observer.
    observer.request = [&terminal](std::string_view line) { terminal.Note("> " + ShownRequestLine(line)); };
    observer.answer = [&terminal](std::string_view line, std::optional<std::uint64_t> length) {
        terminal.Note("< " + ShownText(line) +
                      (length ? " (" + std::to_string(*length) + " bytes)" : std::string(" (no length given)")));
    };
    return observer;
}

}  // namespace ardelon
