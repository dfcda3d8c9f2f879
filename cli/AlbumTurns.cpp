// SPDX-License-Identifier: MIT
#include "cli/AlbumTurns.h"

namespace ardelon {

std::optional<Text> AlbumTurns::PictureAddress(int index) {
    std::optional<Text> address = pictures_.Address(index);
    if (address && skip_ && skip_(*address)) return std::nullopt;
    return address;
}

// The job runs on the program's one thread, so nothing can stop it between
// the question and the step.
bool AlbumTurns::UnlessStopped(const std::function<void()>& step) {
    if (Stopped()) return false;
    step();
    return true;
}

}  // namespace ardelon
