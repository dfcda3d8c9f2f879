// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "album/AlbumPage.h"
#include "album/PictureSelection.h"
#include "album/TurnAnswers.h"
#include "common/Types.h"

namespace ardelon {

// The answers of an album run at every turn of a download job: the pictures
// of the pages it fetched, all into one folder, in the one mode that puts
// them there, until `stopped` says so.
class AlbumTurns : public TurnAnswers {
public:
    AlbumTurns(const AlbumPictures& pictures, platform::SystemPath folder, std::function<bool()> stopped)
        : pictures_(pictures), folder_(std::move(folder)), stopped_(std::move(stopped)) {}

    // Pictures whose address `skip` holds are left out: they have no
    // address, so their turns store nothing (an archive of earlier runs).
    void Skip(std::function<bool(const WireAddress& address)> skip) { skip_ = std::move(skip); }

    // Only the pictures `chosen` holds have an address; they keep their places.
    void Choose(const ChosenPictures* chosen) { chosen_ = chosen; }

    std::optional<int> PictureCount() override { return pictures_.Count(); }
    std::optional<DownloadMode> Mode() override { return DownloadMode::Normal; }
    std::optional<platform::SystemPath> ChosenFolder() override { return folder_; }
    // Never asked: the mode stays Normal, whose folder is the chosen one.
    std::optional<platform::SystemPath> NewFolder() override { return std::nullopt; }
    std::optional<WireAddress> PictureAddress(int index) override;
    bool Stopped() override { return stopped_(); }
    bool UnlessStopped(const std::function<void()>& step) override;

private:
    const AlbumPictures& pictures_;
    const platform::SystemPath folder_;
    const std::function<bool()> stopped_;
    std::function<bool(const WireAddress&)> skip_;
    const ChosenPictures* chosen_ = nullptr;
};

}  // namespace ardelon
