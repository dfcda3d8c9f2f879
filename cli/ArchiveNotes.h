// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "cli/Terminal.h"
#include "platform/archive/DownloadArchive.h"

namespace ardelon {

// The addresses of the stored pictures on their way into --download-archive.
// While another program holds the archive locked, pictures are not held back:
// that is told once, their addresses wait here and go in together, in one
// transaction, as soon as the archive is free again, at the latest at the
// end of the run. Used on one thread.
class ArchiveNotes {
public:
    // How long a note waits for another program's lock while nothing waits
    // yet: long enough for another run's note, short enough not to hold
    // the pictures back.
    static constexpr std::chrono::milliseconds kBriefWait{250};
    // How long the end of a run waits for another program's lock.
    static constexpr std::chrono::seconds kFinalWait{10};

    // `shownName`: the archive's file as messages name it.
    ArchiveNotes(platform::DownloadArchive& archive, std::string shownName, Terminal& terminal)
        : archive_(archive), shownName_(std::move(shownName)), terminal_(terminal) {}

    // Whether `address` (UTF-8) was noted, by this run or an earlier one.
    bool Holds(const std::string& address);

    // Notes the address of a stored picture, with those still waiting; false
    // only when the archive could not be written (a lock is no failure: the
    // address waits).
    bool Add(const std::string& address);

    // At the end of the run: notes what still waits, waiting for the lock up
    // to kFinalWait (not beyond an interrupt). False, with each address that
    // stays out told, when some could not be noted.
    bool Finish();

private:
    platform::ArchiveWrite WriteWaiting(std::chrono::milliseconds lockWait);

    platform::DownloadArchive& archive_;
    const std::string shownName_;
    Terminal& terminal_;
    std::vector<std::string> waiting_;  // in the order stored
    std::set<std::string> waitingSet_;
    bool toldLocked_ = false;
};

}  // namespace ardelon
