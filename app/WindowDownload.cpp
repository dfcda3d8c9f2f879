// SPDX-License-Identifier: MIT
#include "app/WindowDownload.h"

#include "album/AlbumTexts.h"
#include "app/AppTexts.h"
#include "app/MainForm.h"
#include "platform/http/Url.h"
#include "platform/text/CodePage.h"

namespace ardelon {

bool NamesFolder(const Text& folderBox) { return !folderBox.empty() && folderBox != texts::FolderHint(); }

WindowDownload::WindowDownload(platform::WindowRunTime& runTime, SharedState& state, DownloadEvents* observer)
    : runTime_(runTime), state_(state), observer_(observer) {}

std::optional<int> WindowDownload::PictureCount() { return state_.ImageMatchCount(); }

std::optional<DownloadMode> WindowDownload::Mode() {
    const std::optional<Text> mode = state_.DownloadMode();
    if (!mode) return std::nullopt;
    // The mode's texts are compared literally, as they are set by the buttons.
    if (*mode == texts::ModeNormal()) return DownloadMode::Normal;
    if (*mode == texts::ModeNewFolder()) return DownloadMode::NewFolder;
    if (*mode == texts::ModeRoot()) return DownloadMode::Root;
    return DownloadMode::Unset;
}

std::optional<platform::SystemPath> WindowDownload::ChosenFolder() {
    // The folder box may have been emptied meanwhile (a browse cancelled
    // during the download): it names no folder then, and nothing is stored,
    // rather than into the file system's root.
    Text box = runTime_.ControlText(kFolderBox);
    if (!NamesFolder(box)) return std::nullopt;
    return platform::SystemPathOf(GbkText{std::move(box)});
}

std::optional<platform::SystemPath> WindowDownload::NewFolder() {
    std::optional<Text> path = state_.NewFolderPath();
    if (!path) return std::nullopt;
    return platform::SystemPathOf(GbkText{std::move(*path)});
}

// The page's text is GBK; the address goes out in its wire form, escaped as
// a browser escapes it. One that is no http or https address goes on as the
// empty address, which the reader refuses as it would have refused the text.
std::optional<WireAddress> WindowDownload::PictureAddress(int index) {
    const std::optional<Text> found = state_.ImageSubMatch(index, 1);
    if (!found) return std::nullopt;
    const std::optional<platform::Url> address = platform::Url::Parse(platform::Cp936ToUtf8(*found));
    return WireAddress{address ? address->Wire() : std::string()};
}

bool WindowDownload::Stopped() { return state_.Released(); }

bool WindowDownload::UnlessStopped(const std::function<void()>& step) { return state_.UnlessReleased(step); }

void WindowDownload::BytesArrived(int index, std::size_t bytes) {
    if (observer_) observer_->BytesArrived(index, bytes);
}

void WindowDownload::PictureStored(const PictureOutcome& outcome) {
    if (observer_) observer_->PictureStored(outcome);
}

void WindowDownload::TurnEnded(int index) {
    runTime_.AddToControlText(kLogLabel, platform::TextEnd::Front, texts::DownloadedLine(index));
}

}  // namespace ardelon
