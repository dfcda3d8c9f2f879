// SPDX-License-Identifier: MIT
#include "tests/desktop/DesktopSession.h"

#include <thread>

namespace ardelon::test {

// Waits for a titled window to appear or vanish by asking FindWindow again every 50 ms through
// PollUntil, for 20 seconds by default.
bool DesktopSession::PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Checked only after a failed try, so even a zero limit tries once.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::optional<std::string> DesktopSession::WaitForWindow(const std::string& title) const {
    std::optional<std::string> window;
    // Each try overwrites `window`, so a timeout leaves it empty.
    PollUntil([&] { return (window = FindWindow(title)).has_value(); });
    return window;
}

bool DesktopSession::WaitUntilGone(const std::string& title) const {
    return PollUntil([&] { return !FindWindow(title); });
}

}  // namespace ardelon::test
