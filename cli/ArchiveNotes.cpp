// SPDX-License-Identifier: MIT
#include "cli/ArchiveNotes.h"

#include "cli/Interrupt.h"
#include "cli/ShownText.h"

namespace ardelon {
namespace {

// How long the end of a run waits at a time, between looks at an interrupt.
constexpr std::chrono::milliseconds kFinalWaitStep{100};

}  // namespace

bool ArchiveNotes::Holds(const std::string& address) {
    return waitingSet_.count(address) != 0 || archive_.Holds(address);
}

bool ArchiveNotes::Add(const std::string& address) {
    if (!waitingSet_.insert(address).second) return true;
    waiting_.push_back(address);
    // Once addresses wait for a lock, the lock is not waited for again.
    switch (WriteWaiting(waiting_.size() == 1 ? kBriefWait : std::chrono::milliseconds(0))) {
        case platform::ArchiveWrite::Written:
            return true;
        case platform::ArchiveWrite::Locked:
            // After an interrupt its message is the one told.
            if (!toldLocked_ && InterruptSignal() == 0) {
                terminal_.Problem("archive '" + shownName_ +
                                  "' is locked by another program; the pictures go on, and their addresses are "
                                  "noted once it is free");
                toldLocked_ = true;
            }
            return true;
        case platform::ArchiveWrite::Failed:
            break;
    }
    // This one is told by the caller; those before it wait for the end.
    waiting_.pop_back();
    waitingSet_.erase(address);
    return false;
}

bool ArchiveNotes::Finish() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + kFinalWait;
    platform::ArchiveWrite written = WriteWaiting(std::chrono::milliseconds(0));
    if (written == platform::ArchiveWrite::Locked && InterruptSignal() == 0) {
        terminal_.Problem("waiting up to " + std::to_string(kFinalWait.count()) + " s for the archive '" + shownName_ +
                          "' to be free, to note " + std::to_string(waiting_.size()) + " addresses");
    }
    while (written == platform::ArchiveWrite::Locked && InterruptSignal() == 0 && Clock::now() < giveUp) {
        written = WriteWaiting(kFinalWaitStep);
    }
    if (written == platform::ArchiveWrite::Written) return true;
    // An interrupted run tells the interrupt alone; what it could not note
    // is fetched again by the next run, as any picture the archive lacks.
    if (written == platform::ArchiveWrite::Locked && InterruptSignal() != 0) return false;
    terminal_.Problem("archive '" + shownName_ + "' " +
                      (written == platform::ArchiveWrite::Locked ? "stayed locked" : "could not be written") +
                      ": these stored pictures are not noted in it:");
    for (const std::string& address : waiting_) terminal_.Problem("not noted: " + ShownAddress(address));
    waiting_.clear();
    waitingSet_.clear();
    return false;
}

platform::ArchiveWrite ArchiveNotes::WriteWaiting(std::chrono::milliseconds lockWait) {
    if (waiting_.empty()) return platform::ArchiveWrite::Written;
    const platform::ArchiveWrite written = archive_.Add(waiting_, lockWait);
    if (written == platform::ArchiveWrite::Written) {
        waiting_.clear();
        waitingSet_.clear();
    }
    return written;
}

}  // namespace ardelon
