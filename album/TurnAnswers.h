// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "album/DownloadMode.h"
#include "common/Types.h"
#include "platform/system/SystemPath.h"

namespace ardelon {

// What a download job asks at every picture's turn, in this order: the
// number of pictures, the mode (again before each of the mode's steps), the
// folder of the mode, and the picture's address. The job never knows where
// the answers come from: the window reads its boxes and the shared state, the
// terminal program answers from its command line and the page it fetched.
// Every call is made on the job's thread.
class TurnAnswers {
public:
    virtual ~TurnAnswers() = default;
    // Nothing: the job ends.
    virtual std::optional<int> PictureCount() = 0;
    virtual std::optional<DownloadMode> Mode() = 0;
    // The folder of DownloadMode::Normal; nothing when none is chosen, and
    // the picture is then not stored.
    virtual std::optional<platform::SystemPath> ChosenFolder() = 0;
    // The folder of DownloadMode::NewFolder; nothing: the job ends.
    virtual std::optional<platform::SystemPath> NewFolder() = 0;
    // Picture `index`'s address (1-based); nothing: it is not stored.
    virtual std::optional<WireAddress> PictureAddress(int index) = 0;
    // True once the job is to end: it ends after the picture it is storing,
    // and no transfer writes any more.
    virtual bool Stopped() = 0;
    // Runs `step` (naming a picture's file) unless the job is stopped, and
    // keeps a stop waiting until it is done. True when it ran.
    virtual bool UnlessStopped(const std::function<void()>& step) = 0;
};

}  // namespace ardelon
