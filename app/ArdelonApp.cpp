// SPDX-License-Identifier: MIT
#include "app/ArdelonApp.h"

#include "app/AppTexts.h"
#include "app/MainForm.h"
#include "common/TextOps.h"
#include "web/WebRequest.h"

namespace ardelon {

ArdelonApp::ArdelonApp(platform::WindowRunTime& runTime) : runTime_(runTime) {}

void ArdelonApp::WindowCreated() {}

void ArdelonApp::ButtonClicked(int control) {
    switch (control) {
        case kDownloadButton:
            DownloadClicked();
            break;
        case kDownloadNewButton:
            DownloadNewClicked();
            break;
        case kDownloadRootButton:
            DownloadRootClicked();
            break;
        case kBrowseButton:
            Browse();
            break;
        default:
            break;
    }
}

void ArdelonApp::TextChanged(int control) {
    if (control == kUrlBox) AnalyseLink();
}

void ArdelonApp::AnalyseLink() {
    const int generation = ++analysisGeneration_;
    const Text link = runTime_.ControlText(kUrlBox);

    // The status text and the transfer's end are asked for only when someone
    // listens for them; the request runs the same either way.
    Text status;
    platform::TransferReport transfer;
    WebRequestOptions options;
    if (analysisStatusObserver_) {
        options.statusText = &status;
        options.transfer = &transfer;
    }
    // In and out: the request adds what the response sets; only the page
    // request's own use of them is wanted here.
    Text cookies;
    if (requestCookies_) {
        cookies = requestCookies_(link);
        options.cookies = &cookies;
    }

    // The window handles its events inside the request, so a newer analysis
    // can run, finish and log while this one waits for its page.
    Text page = WebRequest(link, options);
    if (generation != analysisGeneration_) return;  // superseded: the newer link's matches stay
    if (analysisStatusObserver_) analysisStatusObserver_(status, transfer);

    state_.SetPageSource(std::move(page));
    state_.MatchPageSource(texts::PicturePattern());
    const int count = state_.ImageMatchCount().value_or(0);
    runTime_.AddToControlText(kLogLabel, platform::TextEnd::Back,
                              texts::FoundPrefix() + IntToText(count) + texts::FoundSuffix());
}

void ArdelonApp::Browse() { PromptForFolder(); }

void ArdelonApp::PromptForFolder() {
    runTime_.SetControlText(kFolderBox, runTime_.BrowseForFolder(texts::ChooseFolderTitle()));
}

bool ArdelonApp::NamesFolder(const Text& folderBox) { return !folderBox.empty() && folderBox != texts::FolderHint(); }

bool ArdelonApp::FolderMissing() { return !NamesFolder(runTime_.ControlText(kFolderBox)); }

void ArdelonApp::ExitCleanUp() { state_.Release(); }

}  // namespace ardelon
