// SPDX-License-Identifier: MIT
#pragma once

#include "album/DownloadEvents.h"
#include "app/SharedState.h"
#include "common/Types.h"
#include "platform/runtime/WindowRunTime.h"

namespace ardelon {

// The program's handlers and shared state, free of any window toolkit: it
// reaches the window through the run time it is given and receives the
// window's events.
class ArdelonApp : public platform::WindowEvents {
public:
    // Constructs the shared state (ImageMatcher fresh).
    explicit ArdelonApp(platform::WindowRunTime& runTime);

    // Window events, on the window thread.
    void WindowCreated() override;
    void ButtonClicked(int control) override;
    void TextChanged(int control) override;

    // The handlers that the events dispatch to.
    void AnalyseLink();
    void Browse();
    void DownloadClicked();
    void DownloadNewClicked();
    void DownloadRootClicked();
    // The body of a download thread.
    void DownloadWorker();

    // Releases the shared state; workers still running end at their next step.
    void ExitCleanUp();

    SharedState& State() { return state_; }

    // Told, besides the window, about every picture a download worker
    // stores, on the worker's thread: for measurements. Set before any
    // download starts.
    void SetDownloadObserver(DownloadEvents* observer) { observer_ = observer; }

private:
    // The folder browser's result into the folder box; a folder that no
    // program text names is refused with a message and asked again.
    void PromptForFolder();
    // The new folder's name from the name dialog, or the date and time when
    // none is given; a name that is not one plain folder name, or that no
    // program text holds, is refused with a message and asked again.
    Text AskForFolderName();
    bool FolderMissing();

    platform::WindowRunTime& runTime_;
    SharedState state_;
    DownloadEvents* observer_ = nullptr;
    // Counts analyses on the window thread: an analysis that finds a newer one
    // was started while it waited for its page discards its page.
    int analysisGeneration_ = 0;
};

}  // namespace ardelon
