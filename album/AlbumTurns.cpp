// SPDX-License-Identifier: MIT
#include "album/AlbumTurns.h"

namespace ardelon {

std::optional<WireAddress> AlbumTurns::PictureAddress(int index) {
    std::optional<WireAddress> address = chosen_ ? chosen_->Address(index) : pictures_.Address(index);
    if (address && skip_ && skip_(*address)) return std::nullopt;
    return address;
}

// Asked on the job's thread and on its writer's; a stop may come between
// the question and the step, which the job then takes as coming after it.
bool AlbumTurns::UnlessStopped(const std::function<void()>& step) {
    if (Stopped()) return false;
    step();
    return true;
}

}  // namespace ardelon
