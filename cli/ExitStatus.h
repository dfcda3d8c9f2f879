// SPDX-License-Identifier: MIT
#pragma once

#include "album/AlbumOutcome.h"

namespace ardelon {

// ardelon-get's exit statuses.
enum ExitStatus : int {
    kAllStored = 0,       // every picture stored with bytes, no error status (also: no pictures)
    kSomeFailed = 1,      // a picture came empty, with an error status, broken off, or was not
                          // written; or a folder to save into could not be made
    kUsage = 2,           // wrong usage or bad input; nothing was fetched
    kPageFailed = 3,      // no album page came
    kPageIncomplete = 4,  // the page came incomplete; the pictures found in it were saved
    kOutputLost = 5,      // standard output could not take the log; no further picture was fetched
};

// The status of a run of several albums from that of one more album: the
// worse of the two, worst first 5, 3, 4, 1, 0.
int WorseStatus(int a, int b);

// The exit status of one album from how its run ended.
int AlbumStatus(const AlbumOutcome& outcome);

}  // namespace ardelon
