// SPDX-License-Identifier: MIT
// The three download commands and the worker thread they start.
#include "app/AppTexts.h"
#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "common/TextOps.h"
#include "datetime/DateTimeText.h"
#include "platform/FileStore.h"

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
    platform::CreateFolder(path);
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

    platform::PictureReader reader(pictureSizeCap_);  // one connection handle for this worker's pictures
    for (int i = 1;; ++i) {
        // Count, mode and folders are read afresh for every picture: a new
        // analysis or another click changes what the rest of the run does.
        const std::optional<int> count = state_.ImageMatchCount();
        if (!count || i > *count) return;

        const std::optional<Text> mode = state_.DownloadMode();
        if (!mode) return;
        if (*mode == texts::ModeNormal()) {
            // The folder box may have been emptied meanwhile (a browse
            // cancelled during the download): it names no folder then, and
            // nothing is stored, rather than into the file system's root.
            const Text folder = runTime_.ControlText(kFolderBox);
            if (NamesFolder(folder)) StorePicture(folder, i, reader);
        }
        if (*mode == texts::ModeNewFolder()) {
            const std::optional<Text> folder = state_.NewFolderPath();
            if (!folder) return;
            StorePicture(*folder, i, reader);
        }
        if (state_.Released()) return;

        runTime_.AddToControlText(kLogLabel, platform::TextEnd::Front,
                                  texts::DownloadedPrefix() + IntToText(i) + texts::DownloadedSuffix());
    }
}

void ArdelonApp::StorePicture(const Text& folder, int i, platform::PictureReader& reader) {
    const Text path = folder + platform::kPathSeparator + IntToText(i) + ".jpg";
    const std::optional<Text> address = state_.ImageSubMatch(i, 1);
    if (!address) return;
    // The bytes go to the disk as they come; the file takes its name only
    // when the transfer has ended, and not at all when the program is closing.
    platform::StagedFile file(path);
    const platform::PictureFetch fetch = reader.Fetch(
        *address, [&file](const unsigned char* data, std::size_t size) { return file.Write(data, size); });
    if (state_.Released()) return;
    const platform::WriteResult written = file.Commit();
    if (observer_) observer_->PictureStored(PictureOutcome{i, *address, path, &fetch, written});
}

}  // namespace ardelon
