// SPDX-License-Identifier: MIT
#include "common/BoundedRead.h"

namespace ardelon {

// Collects the stream in blocks, checking the bound before each append.
ReadOutcome ReadAtMost(std::istream& in, std::size_t maxBytes, std::string& text) {
    text.clear();
    char block[64 * 1024];
    // A short last block fails read() but leaves gcount() above zero.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        // Cannot wrap, since text never outgrows maxBytes.
        if (got > maxBytes - text.size()) return ReadOutcome::TooLarge;
        text.append(block, got);
    }
    return in.bad() ? ReadOutcome::Failed : ReadOutcome::Read;
}

}  // namespace ardelon
