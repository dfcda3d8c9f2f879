// SPDX-License-Identifier: MIT
// The three download commands and the worker thread they start.
#include "app/AppTexts.h"
#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "app/PictureWindow.h"
#include "common/TextOps.h"
#include "datetime/DateTimeText.h"
#include "platform/system/FileStore.h"

namespace ardelon {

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
        runTime_.ShowMessage(texts::ChooseFolderFirst(), texts::AuthorTitle(), 0);
        PromptForFolder();
    }
    if (runTime_.ControlText(kFolderBox) == texts::FolderHint()) {
        runTime_.ShowMessage(texts::ChooseFolderFirst(), texts::AuthorTitle(), 0);
        PromptForFolder();
    }
    if (FolderMissing()) return;

    // The variable that receives the name starts empty, so Cancel keeps it
    // empty and the dated default below is used: Cancel does not abort.
    Text name;
    (void)runTime_.AskForText(texts::NameFolderPrompt(), texts::NameFolderTitle(), DateTimeToText(), name);
    if (name.empty()) name = DateTimeToText();

    const Text path = runTime_.ControlText(kFolderBox) + platform::kPathSeparator + name;
    state_.SetNewFolderPath(path);
    pictureRules_.MakeFolder(path);
    runTime_.StartThread([this] { DownloadWorker(); });
}

void ArdelonApp::DownloadWorker() {
    if (runTime_.ControlText(kFolderBox) == texts::FolderHint()) {
        runTime_.ShowMessage(texts::ChooseRightFolder(), texts::WarningTitle(), 48);
        PromptForFolder();
    }
    if (runTime_.ControlText(kFolderBox).empty()) {
        runTime_.ShowMessage(texts::ChooseFolder(), texts::WarningTitle(), 48);
        PromptForFolder();
    }
    if (FolderMissing()) return;

    // Up to K pictures in flight: the one whose turn it is and those after it.
    PictureWindow window(pictureSizeCap_, picturesInFlight_, pictureRules_, [this] { return state_.Released(); });
    for (int i = 1;; ++i) {
        // Count, mode and folders are read afresh for every picture: a new
        // analysis or another click changes what the rest of the run does.
        const std::optional<int> count = state_.ImageMatchCount();
        if (!count || i > *count) return;

        // Each mode is a test of its own on the mode of that moment: a click
        // while picture i goes into the folder box's folder can send it into
        // the new folder as well.
        std::optional<Text> mode = state_.DownloadMode();
        if (!mode) return;
        if (*mode == texts::ModeNormal()) {
            // The folder box may have been emptied meanwhile (a browse
            // cancelled during the download): it names no folder then, and
            // nothing is stored, rather than into the file system's root.
            const Text box = runTime_.ControlText(kFolderBox);
            if (NamesFolder(box)) StorePicture(box, i, *count, window);
        }
        mode = state_.DownloadMode();
        if (!mode) return;
        if (*mode == texts::ModeNewFolder()) {
            // Once the test above has stored it, picture i is no longer in
            // flight: it is fetched again for this folder.
            const std::optional<Text> folder = state_.NewFolderPath();
            if (!folder) return;
            StorePicture(*folder, i, *count, window);
        }
        window.Drop(i);  // stored nowhere: nothing of i stays in flight
        if (state_.Released()) return;

        runTime_.AddToControlText(kLogLabel, platform::TextEnd::Front,
                                  texts::DownloadedPrefix() + IntToText(i) + texts::DownloadedSuffix());
    }
}

void ArdelonApp::StorePicture(const Text& folder, int i, int count, PictureWindow& window) {
    const auto pathOf = [&folder](int index) { return folder + platform::kPathSeparator + IntToText(index) + ".jpg"; };
    const Text path = pathOf(i);
    const std::optional<Text> address = state_.ImageSubMatch(i, 1);
    if (!address) {
        window.Drop(i);
        return;
    }
    window.Begin(i, *address, path);
    // The pictures after it start now into the folder of this moment; each is
    // checked again at its own turn.
    for (int j = i + 1; j <= count && j < i + window.Size(); ++j) {
        if (window.Holds(j)) continue;
        const std::optional<Text> next = state_.ImageSubMatch(j, 1);
        if (next) window.Prefetch(j, *next, pathOf(j));
    }
    // The bytes go to the disk as they come; the file takes its name only
    // when the transfer has ended, and not at all once the program is closing.
    platform::PictureFetch fetch = window.Wait(i);
    if (window.File(i) && !window.File(i)->Usable() && window.HoldsAfter(i) && !state_.Released()) {
        // The disk may have run full with the later pictures' bytes: this one
        // again, alone, as it would have been written one at a time.
        window.DropAfter(i);
        window.Drop(i);
        window.Begin(i, *address, path);
        fetch = window.Wait(i);
    }
    // Without a file to name, the file of an earlier run at `path` stays.
    platform::WriteResult written = platform::WriteResult::Stored;
    platform::StagedFile* file = window.File(i);
    const bool stored = state_.UnlessReleased([&] {
        if (file) written = file->CommitAs(pictureRules_.EntryFor(path));
    });
    const bool alreadyWhole = window.AlreadyWhole(i);
    std::string earlierKept = window.EarlierKept(i);
    window.Drop(i);
    if (!stored) return;
    if (observer_) {
        observer_->PictureStored(
            PictureOutcome{i, *address, path, &fetch, written, alreadyWhole, std::move(earlierKept)});
    }
}

}  // namespace ardelon
