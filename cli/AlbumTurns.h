// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "album/AlbumPage.h"
#include "album/PictureSelection.h"
#include "album/TurnAnswers.h"
#include "cli/Interrupt.h"
#include "cli/Terminal.h"
#include "common/Types.h"

namespace ardelon {

// The terminal program's answers at every turn of a download job: the
// pictures of the page it fetched, all into one folder, until standard
// output refuses the log or a signal interrupts the run.
class AlbumTurns : public TurnAnswers {
public:
    AlbumTurns(const AlbumPictures& pictures, Text folder, Terminal& terminal)
        : pictures_(pictures), folder_(std::move(folder)), terminal_(terminal) {}

    // Pictures whose address `skip` holds are left out: they have no
    // address, so their turns store nothing (--download-archive).
    void Skip(std::function<bool(const Text& address)> skip) { skip_ = std::move(skip); }

    // Only the pictures `chosen` holds have an address (--range,
    // --accept-regex, --reject-regex); they keep their places.
    void Choose(const ChosenPictures* chosen) { chosen_ = chosen; }

    std::optional<int> PictureCount() override { return pictures_.Count(); }
    std::optional<DownloadMode> Mode() override { return DownloadMode::Normal; }
    std::optional<Text> ChosenFolder() override { return folder_; }
    std::optional<Text> NewFolder() override { return folder_; }
    std::optional<Text> PictureAddress(int index) override;
    bool Stopped() override { return InterruptSignal() != 0 || terminal_.OutputLost(); }
    bool UnlessStopped(const std::function<void()>& step) override;

private:
    const AlbumPictures& pictures_;
    const Text folder_;
    Terminal& terminal_;
    std::function<bool(const Text&)> skip_;
    const ChosenPictures* chosen_ = nullptr;
};

}  // namespace ardelon
