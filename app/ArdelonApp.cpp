// SPDX-License-Identifier: MIT
#include "app/ArdelonApp.h"

#include "album/AlbumTexts.h"
#include "album/DownloadJob.h"
#include "album/FileNames.h"
#include "app/AppTexts.h"
#include "app/MainForm.h"
#include "app/WindowDownload.h"
#include "datetime/DateTimeText.h"
#include "platform/system/FileStore.h"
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
    // The window handles its events inside the request, so a newer analysis
    // can run, finish and log while this one waits for its page.
    Text page = WebRequest(link);
    // Superseded: the newer link's matches stay, and this run's line tells
    // the count they hold.
    if (generation == analysisGeneration_) {
        state_.SetPageSource(std::move(page));
        state_.MatchPageSource(texts::PicturePattern());
    }
    const int count = state_.ImageMatchCount().value_or(0);
    runTime_.AddToControlText(kLogLabel, platform::TextEnd::Back, texts::FoundLine(count));
}

void ArdelonApp::Browse() { PromptForFolder(); }

void ArdelonApp::PromptForFolder() {
    for (;;) {
        if (const std::optional<Text> folder = runTime_.BrowseForFolder(texts::ChooseFolderTitle())) {
            runTime_.SetControlText(kFolderBox, *folder);
            return;
        }
        // Its path with "?" for the characters it lacks would be another folder.
        runTime_.ShowMessage(texts::FolderOutsideCodePage(), texts::WarningTitle(), platform::kWarningIcon);
    }
}

bool ArdelonApp::FolderMissing() { return !NamesFolder(runTime_.ControlText(kFolderBox)); }

void ArdelonApp::DownloadClicked() {
    state_.SetDownloadMode(texts::ModeNormal());
    runTime_.StartThread([this] { DownloadWorker(); });
}

void ArdelonApp::DownloadRootClicked() {
    // The button stays disabled, so this is never reached from the window;
    // a worker in this mode stores nothing.
    state_.SetDownloadMode(texts::ModeRoot());
    runTime_.StartThread([this] { DownloadWorker(); });
}

void ArdelonApp::DownloadNewClicked() {
    state_.SetDownloadMode(texts::ModeNewFolder());
    if (runTime_.ControlText(kFolderBox).empty()) {
        runTime_.ShowMessage(texts::ChooseFolderFirst(), texts::AuthorTitle(), platform::kNoIcon);
        PromptForFolder();
    }
    if (runTime_.ControlText(kFolderBox) == texts::FolderHint()) {
        runTime_.ShowMessage(texts::ChooseFolderFirst(), texts::AuthorTitle(), platform::kNoIcon);
        PromptForFolder();
    }
    if (FolderMissing()) return;

    const Text path = runTime_.ControlText(kFolderBox) + platform::kPathSeparator + AskForFolderName();
    state_.SetNewFolderPath(path);
    platform::CreateFolder(platform::SystemPathOf(GbkText{path}));
    runTime_.StartThread([this] { DownloadWorker(); });
}

Text ArdelonApp::AskForFolderName() {
    const Text offered = DateTimeToText();
    for (;;) {
        // The variable that receives the name starts empty, so Cancel keeps it
        // empty and the dated default below is used: Cancel does not abort.
        Text name;
        const platform::TextAnswer answer =
            runTime_.AskForText(texts::NameFolderPrompt(), texts::NameFolderTitle(), offered, name);
        if (answer == platform::TextAnswer::OutsideCodePage) {
            runTime_.ShowMessage(texts::NameOutsideCodePage(), texts::WarningTitle(), platform::kWarningIcon);
            continue;
        }
        if (name.empty()) name = DateTimeToText();
        if (IsSubFolderName(name)) return name;
        // "..", or a name with a separator, would put the pictures into a
        // folder other than a new one inside the chosen folder.
        runTime_.ShowMessage(texts::NameNotPlain(), texts::WarningTitle(), platform::kWarningIcon);
    }
}

void ArdelonApp::DownloadWorker() {
    if (runTime_.ControlText(kFolderBox) == texts::FolderHint()) {
        runTime_.ShowMessage(texts::ChooseRightFolder(), texts::WarningTitle(), platform::kWarningIcon);
        PromptForFolder();
    }
    if (runTime_.ControlText(kFolderBox).empty()) {
        runTime_.ShowMessage(texts::ChooseFolder(), texts::WarningTitle(), platform::kWarningIcon);
        PromptForFolder();
    }
    if (FolderMissing()) return;

    WindowDownload turns(runTime_, state_, observer_);
    DownloadJob(DownloadSettings{}, turns, turns).Run();
}

void ArdelonApp::ExitCleanUp() { state_.Release(); }

}  // namespace ardelon
