// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "album/AlbumOutcome.h"
#include "album/AlbumPage.h"
#include "album/DownloadEvents.h"
#include "album/PageWalk.h"
#include "album/PictureFaults.h"
#include "album/PictureSelection.h"
#include "platform/system/FolderHandle.h"

namespace ardelon {

// What an album run tells its front end as it goes. The page side is told
// on the run's thread; the picture side as a download job tells its events
// (on the job's thread, and with the job's own writer PictureStored and
// TurnEnded on the writer's, in order).
class AlbumEvents {
public:
    virtual ~AlbumEvents() = default;

    // A page of the album went wrong; the first page's verdict comes after
    // PicturesFound.
    virtual void PageProblem(const ardelon::PageProblem& /*problem*/) {}
    // The pages were walked and `count` pictures found (not with
    // addressesOnly). False: the front end takes no more, the run ends.
    virtual bool PicturesFound(int /*count*/) { return true; }
    // With a selection: which of the pictures found are taken, told before
    // AddressesFound or DownloadBegins; `chosen` lasts until the run ends.
    virtual void PicturesChosen(const ChosenPictures& /*chosen*/) {}
    // With addressesOnly: the addresses found. False as for PicturesFound.
    virtual bool AddressesFound(const AlbumPictures& /*pictures*/) { return true; }
    // With folderAfterPage: the folder for the pictures, made inside
    // `parent` and opened; `pageTitle` is the first page's title (UTF-8) when
    // the order's finding reads it. Nothing: the run ends without a picture.
    virtual std::optional<platform::FolderHandle> FolderDue(const platform::FolderHandle& /*parent*/,
                                                            const std::string& /*pageTitle*/) {
        return std::nullopt;
    }

    // The download of `pictures` pictures (those taken) begins.
    virtual void DownloadBegins(int /*pictures*/) {}
    virtual void BytesArrived(int /*index*/, std::size_t /*bytes*/) {}
    // A picture was stored, or failed: `faults` says how it went.
    virtual void PictureStored(const PictureOutcome& /*outcome*/, const PictureFaults& /*faults*/) {}
    virtual void TurnEnded(int /*index*/) {}
    // The info file of an earlier run at `path` is not taken, for `why`;
    // what this run knows replaces it.
    virtual void InfoNotTaken(const platform::SystemPath& /*path*/, const std::string& /*why*/) {}
    // The album's info file could not be written, for `why`.
    virtual void InfoNotWritten(const platform::SystemPath& /*path*/, const std::string& /*why*/) {}
    // The download is over; `outcome` holds its counts.
    virtual void DownloadEnded(const AlbumOutcome& /*outcome*/) {}
    // True once the front end can take no more of the run (its log was
    // refused): the download then ends as a stop ends it. Asked from the
    // job's threads.
    virtual bool LogRefused() { return false; }
};

}  // namespace ardelon
