// SPDX-License-Identifier: MIT
#include "album/PictureFaults.h"

namespace ardelon {

PictureFaults JudgePicture(const PictureOutcome& outcome) {
    PictureFaults faults;
    if (outcome.alreadyWhole) return faults;
    // Nothing was written: what came does not count as the picture.
    if (!outcome.earlierKept.empty()) {
        faults.earlierKept = true;
        return faults;
    }
    if (outcome.written == platform::WriteResult::NoSpace) {
        faults.noSpace = true;
        return faults;
    }
    const platform::PictureFetch& fetch = *outcome.fetch;
    faults.errorStatus = fetch.status >= 400;
    faults.noBytes = fetch.bytes == 0;
    // The file holds what came before the break: a damaged picture.
    faults.brokenOff = fetch.bytes != 0 && !fetch.complete;
    faults.notWritten = outcome.written != platform::WriteResult::Stored;
    return faults;
}

}  // namespace ardelon
