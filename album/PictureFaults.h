// SPDX-License-Identifier: MIT
#pragma once

#include "album/DownloadEvents.h"

namespace ardelon {

// What went wrong with one picture of an album run, as a value; none: it was
// stored whole (or found whole). The front end puts it into words.
struct PictureFaults {
    bool earlierKept = false;  // the file of an earlier run stays (PictureOutcome::earlierKept says why)
    bool noSpace = false;      // the device holding the folder is full
    bool errorStatus = false;  // answered with a status of 400 or more
    bool noBytes = false;      // no byte of it came
    bool brokenOff = false;    // it broke off after some bytes
    bool notWritten = false;   // its file could not be written
    bool notNoted = false;     // stored whole, but the archive of stored pictures refused it

    bool Any() const { return earlierKept || noSpace || errorStatus || noBytes || brokenOff || notWritten || notNoted; }
};

// The faults of a picture as the job told it (all but notNoted, which the
// archive decides).
PictureFaults JudgePicture(const PictureOutcome& outcome);

}  // namespace ardelon
