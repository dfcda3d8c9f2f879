// SPDX-License-Identifier: MIT
#include "cli/ExitStatus.h"

namespace ardelon {

// Ranks statuses by how bad they are, not by number: WorseStatus(4, 3) is 3. A status without a
// case ranks with 0, and on a tie a stays.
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

}  // namespace ardelon
