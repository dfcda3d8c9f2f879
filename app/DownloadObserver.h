// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "common/Types.h"
#include "platform/http/PictureReader.h"
#include "platform/system/FileStore.h"

namespace ardelon {

// What became of one picture of a download.
struct PictureOutcome {
    int index = 0;  // i of i.jpg
    Text address;   // as found on the page
    Text path;      // the file it was written to
    const platform::PictureFetch* fetch = nullptr;
    platform::WriteResult written = platform::WriteResult::Failed;
    bool alreadyWhole = false;  // the file of an earlier run was whole: nothing fetched, nothing written
    std::string earlierKept;    // why the file of an earlier run stays as it was although it is not
                                // known whole (nothing that came is verifiably the picture); "" if not
};

// Told about every picture a download worker stores, on the worker's thread.
// The window needs none of it; a console front end reports from it.
class DownloadObserver {
public:
    virtual ~DownloadObserver() = default;
    virtual void PictureStored(const PictureOutcome& outcome) = 0;
};

}  // namespace ardelon
