// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "album/DownloadEvents.h"
#include "album/TurnAnswers.h"
#include "app/SharedState.h"
#include "common/Types.h"
#include "platform/runtime/WindowRunTime.h"

namespace ardelon {

// Whether a folder box text names a folder: neither empty nor the hint.
bool NamesFolder(const Text& folderBox);

// The window's side of a download job: each turn reads the shared state and
// the folder box as they are at that moment, the mode's text turned into its
// mode there, its folder texts (GBK) converted to the system's form there;
// each turn's end puts its line in front of the log label. Runs
// on the worker's thread.
class WindowDownload : public TurnAnswers, public DownloadEvents {
public:
    // `observer`, when given, is told of every picture stored as well.
    WindowDownload(platform::WindowRunTime& runTime, SharedState& state, DownloadEvents* observer);

    std::optional<int> PictureCount() override;
    std::optional<DownloadMode> Mode() override;
    std::optional<platform::SystemPath> ChosenFolder() override;
    std::optional<platform::SystemPath> NewFolder() override;
    std::optional<WireAddress> PictureAddress(int index) override;
    bool Stopped() override;
    bool UnlessStopped(const std::function<void()>& step) override;

    void BytesArrived(int index, std::size_t bytes) override;
    void PictureStored(const PictureOutcome& outcome) override;
    void TurnEnded(int index) override;

private:
    platform::WindowRunTime& runTime_;
    SharedState& state_;
    DownloadEvents* observer_;
};

}  // namespace ardelon
