// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "album/DownloadEvents.h"

namespace ardelon {

// A download job's events passed on to `events`, each picture's outcome
// told to `noted` too (after `events`, on the same thread).
class NotingEvents final : public DownloadEvents {
public:
    using Noted = std::function<void(const PictureOutcome& outcome)>;
    NotingEvents(DownloadEvents& events, Noted noted) : events_(events), noted_(std::move(noted)) {}

    void TurnBegan(int index) override;
    void BytesArrived(int index, std::size_t bytes) override;
    void PictureStored(const PictureOutcome& outcome) override;
    void TurnEnded(int index) override;

private:
    DownloadEvents& events_;
    const Noted noted_;
};

}  // namespace ardelon
