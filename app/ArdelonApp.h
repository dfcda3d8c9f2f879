// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>

#include "app/DownloadObserver.h"
#include "app/PictureRules.h"
#include "app/SharedState.h"
#include "common/Types.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/PictureReader.h"
#include "platform/runtime/WindowRunTime.h"

namespace ardelon {

class PictureWindow;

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

    // Set before any download starts; called from worker threads.
    void SetDownloadObserver(DownloadObserver* observer) { observer_ = observer; }

    // The most bytes stored of one picture; past it the picture counts as
    // broken off. Set before any download starts.
    void SetPictureSizeCap(std::uint64_t bytes) { pictureSizeCap_ = bytes; }

    // How many pictures a worker keeps in flight, 1 (one at a time) to
    // platform::kMostPicturesInFlight. Set before any download starts.
    void SetPicturesInFlight(int count) { picturesInFlight_ = count; }

    // Retries, resuming and cookies of picture requests; the window keeps the
    // defaults (none of them). Set before any download starts.
    void SetPictureRules(PictureRules rules) { pictureRules_ = std::move(rules); }

    // Told, on the window thread, how each analysis's page request went: its
    // status text ("200 OK", "404 Not Found" or a numbered error text) and how
    // its transfer ended (whole, no page at all, or only part of one).
    using AnalysisStatusObserver = std::function<void(const Text& status, const platform::TransferReport& transfer)>;

    // Set before the first analysis. The window needs none of it; a console
    // front end judges the page by it.
    void SetAnalysisStatusObserver(AnalysisStatusObserver observer) { analysisStatusObserver_ = std::move(observer); }

    // The cookies to send with a request for `address` (as on the page or in
    // the link box), as a cookie list "a=1; b=2", possibly empty. Set before
    // the first analysis. Without it the page request supplies no cookies
    // argument, as in the window; with it the page request always supplies
    // one. May be called from worker threads.
    using RequestCookies = std::function<Text(const Text& address)>;
    void SetRequestCookies(RequestCookies cookies) { requestCookies_ = std::move(cookies); }

private:
    // The folder browser's result into the folder box.
    void PromptForFolder();
    // Whether a folder box text names a folder: neither empty nor the hint.
    static bool NamesFolder(const Text& folderBox);
    bool FolderMissing();
    // Fetches picture i of the current matches (of `count`) into `folder` +
    // separator + i + ".jpg", and starts the ones after it that the window holds.
    void StorePicture(const Text& folder, int i, int count, PictureWindow& window);

    platform::WindowRunTime& runTime_;
    SharedState state_;
    DownloadObserver* observer_ = nullptr;
    std::uint64_t pictureSizeCap_ = platform::kPictureBytesCap;
    int picturesInFlight_ = platform::kDefaultPicturesInFlight;
    PictureRules pictureRules_;
    AnalysisStatusObserver analysisStatusObserver_;
    RequestCookies requestCookies_;
    // Counts analyses on the window thread: an analysis that finds a newer one
    // was started while it waited for its page discards its result.
    int analysisGeneration_ = 0;
};

}  // namespace ardelon
