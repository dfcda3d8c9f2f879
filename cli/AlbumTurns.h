// SPDX-License-Identifier: MIT
#pragma once

#include "album/AlbumPage.h"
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

    std::optional<int> PictureCount() override { return pictures_.Count(); }
    std::optional<DownloadMode> Mode() override { return DownloadMode::Normal; }
    std::optional<Text> ChosenFolder() override { return folder_; }
    std::optional<Text> NewFolder() override { return folder_; }
    std::optional<Text> PictureAddress(int index) override { return pictures_.Address(index); }
    bool Stopped() override { return InterruptSignal() != 0 || terminal_.OutputLost(); }
    bool UnlessStopped(const std::function<void()>& step) override;

private:
    const AlbumPictures& pictures_;
    const Text folder_;
    Terminal& terminal_;
};

}  // namespace ardelon
