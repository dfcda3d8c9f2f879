// SPDX-License-Identifier: MIT
#include "cli/ExitStatus.h"

namespace ardelon {

// Turns the end of an album's run into an exit status and merges the statuses of several albums.
// The numbers do not grow with severity, so they are compared by rank: 4 against 3 gives 3. Equal
// ranks keep `a`.
int WorseStatus(int a, int b) {
    const auto rank = [](int status) {
        switch (status) {
            case kOutputLost:
                return 4;
            case kPageFailed:
                return 3;
            case kPageIncomplete:
                return 2;
            case kSomeFailed:
                return 1;
            default:
                return 0;
        }
    };
    return rank(b) > rank(a) ? b : a;
}

int AlbumStatus(const AlbumOutcome& outcome) {
    switch (outcome.end) {
        case AlbumEnd::LogRefused:
            return kOutputLost;
        case AlbumEnd::PageMissing:
            return kPageFailed;
        // Stopped, the run ends with the interrupt's own status.
        case AlbumEnd::Stopped:
        case AlbumEnd::NoFolder:
            return kSomeFailed;
        case AlbumEnd::Done:
            break;
    }
    // Asked before the failures, so an incomplete page with failed pictures gives 4, in line with
    // WorseStatus.
    if (outcome.incomplete) return kPageIncomplete;
    return outcome.failed > 0 || outcome.infoNotWritten ? kSomeFailed : kAllStored;
}

}  // namespace ardelon
