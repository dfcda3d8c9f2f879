// SPDX-License-Identifier: MIT
#include "app/cli/AlbumRun.h"

#include <ctime>
#include <system_error>

#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "app/cli/AlbumFolders.h"
#include "app/cli/DownloadReport.h"
#include "app/cli/ExitStatus.h"
#include "app/cli/PageVerdict.h"
#include "app/cli/ShownText.h"
#include "datetime/DateTimeText.h"
#include "platform/console/ConsoleRunTime.h"
#include "platform/system/FileStore.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The addresses of the current matches (sub-match 1 of each, in order), one
// per line; false once standard output refused them.
bool PrintAddresses(const SharedState& state, Terminal& terminal) {
    const int count = state.ImageMatchCount().value_or(0);
    for (int i = 1; i <= count; ++i) {
        const std::optional<Text> address = state.ImageSubMatch(i, 1);
        if (address && !terminal.Output(ShownText(platform::Cp936ToUtf8(*address)) + "\n")) return false;
    }
    return true;
}

// Makes a new folder `name` (UTF-8) inside `parent` that was not there
// before and opens it; nothing with the reason in `why` (the empty text when
// the name was already taken).
std::optional<platform::FolderHandle> MakeFreshFolder(const platform::FolderHandle& parent, const std::string& name,
                                                      std::string& why) {
    const Text text = platform::Utf8ToCp936(name);
    why.clear();
    const std::error_code notMade = parent.MakeFolder(text);
    if (notMade) {
        if (notMade != std::errc::file_exists) why = notMade.message();
        return std::nullopt;
    }
    platform::FolderHandle folder = parent.OpenFolder(text);
    if (!folder.IsOpen()) {
        why = folder.Error().message();
        return std::nullopt;
    }
    return folder;
}

}  // namespace

std::optional<NewFolder> MakeNewFolder(const platform::FolderHandle& parent, const Text& name, Terminal& terminal) {
    const Text chosen = name.empty() ? DateTimeToText() : name;
    const std::error_code notMade = parent.MakeFolder(chosen);
    platform::FolderHandle folder = parent.OpenFolder(chosen);
    if (!folder.IsOpen()) {
        // Something that is no folder under the name is told as the reason
        // it could not be made.
        const std::error_code why = notMade ? notMade : folder.Error();
        terminal.Problem("cannot make the folder '" + ShownProgramText(folder.Path()) + "': " + why.message());
        return std::nullopt;
    }
    return NewFolder{chosen, std::move(folder)};
}

Text RequestCookieList(const std::vector<FileCookie>& cookies, const Text& address) {
    return platform::Utf8ToCp936(CookiesForUrl(cookies, platform::Cp936ToUtf8(address), std::time(nullptr)));
}

int RunAlbum(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal) {
    DownloadReport report(terminal);
    platform::ConsoleRunTime runTime;
    ArdelonApp app(runTime);

    // The run log is standard output: what the program adds at the end of the
    // log (the analysis) and in front of it (one line per picture), as it adds
    // it, so a terminal reads it oldest first. Once standard output refuses
    // it, the shared state is released: the worker ends after the picture it
    // has stored, and starts no other. With -g standard output holds the
    // addresses alone.
    if (!settings.printAddresses) {
        runTime.SetTextObserver(
            [&terminal, &app](int control, platform::ConsoleRunTime::TextChange change, std::string_view text) {
                if (control != kLogLabel || change == platform::ConsoleRunTime::TextChange::Replaced) return;
                if (!terminal.Output(ForTerminal(text))) app.ExitCleanUp();
            });
    }
    Text pageStatus;
    platform::TransferReport transfer;
    app.SetAnalysisStatusObserver([&](const Text& status, const platform::TransferReport& how) {
        pageStatus = status;
        transfer = how;
    });
    PictureRules pictures;
    pictures.retries = settings.retries;
    pictures.resume = settings.resume;
    pictures.serverTimes = true;
    if (settings.cookies) {
        const std::vector<FileCookie>& cookies = *settings.cookies;
        app.SetRequestCookies([&cookies](const Text& address) { return RequestCookieList(cookies, address); });
        // The header carries the file's own bytes, not their GBK form.
        pictures.cookies = [&cookies](const Text& address) {
            return CookiesForUrl(cookies, platform::Cp936ToUtf8(address), std::time(nullptr));
        };
    }
    app.SetDownloadObserver(&report);
    if (settings.pictureSizeCap) app.SetPictureSizeCap(*settings.pictureSizeCap);
    app.SetPicturesInFlight(settings.picturesInFlight);
    runTime.CreateMainWindow(MainWindowSpec(), app);

    // The folder first, then the link: setting the link box runs the analysis.
    runTime.SetControlText(kFolderBox, album.folder.Path());
    runTime.SetControlText(kUrlBox, album.linkText);
    if (terminal.OutputLost()) {
        app.ExitCleanUp();
        return kOutputLost;
    }

    const PageVerdict verdict = JudgePage(pageStatus, transfer, app.State().PageSource()->empty());
    if (verdict.fetched == PageFetched::No) {
        terminal.Problem("page '" + ShownAddress(album.link) + "': " + verdict.why);
        app.ExitCleanUp();
        return kPageFailed;
    }
    if (verdict.fetched == PageFetched::Partly) {
        terminal.Problem("page '" + ShownAddress(album.link) + "' came incomplete: " + verdict.why +
                         (settings.printAddresses ? "; the addresses found in what came are printed"
                                                  : "; the pictures found in what came are saved"));
    }

    if (settings.printAddresses) {
        const bool printed = PrintAddresses(app.State(), terminal);
        app.ExitCleanUp();
        if (!printed) return kOutputLost;
        return verdict.fetched == PageFetched::Partly ? kPageIncomplete : kAllStored;
    }

    if (album.newFolder) {
        // Made before any picture is fetched, so that a folder that cannot be
        // made is told once, not once per picture. The handler is handed the
        // same name (the dated default included) and stores into the folder,
        // which then exists, as into any other.
        const std::optional<NewFolder> made = MakeNewFolder(album.folder, album.newFolderName, terminal);
        if (!made) {
            app.ExitCleanUp();
            return kSomeFailed;
        }
        runTime.SetAnswer(made->name);
        pictures.pinned.push_back(made->folder);
    }
    // The handler names every file by the folder box's text and the name;
    // the files go into the folders opened here however those texts lead now.
    pictures.pinned.push_back(album.folder);
    app.SetPictureRules(std::move(pictures));

    report.Start(app.State().ImageMatchCount().value_or(0));
    runTime.Click(album.newFolder ? kDownloadNewButton : kDownloadButton);
    runTime.JoinThreads();
    terminal.EndProgress();
    app.ExitCleanUp();
    if (terminal.OutputLost()) return kOutputLost;
    if (verdict.fetched == PageFetched::Partly) return kPageIncomplete;
    return report.Failed() ? kSomeFailed : kAllStored;
}

int RunAlbumsInOwnFolders(const std::vector<std::string>& links, const std::vector<Text>& linkTexts,
                          const platform::FolderHandle& parent, const AlbumRunSettings& settings, Terminal& terminal) {
    const std::string parentPath = platform::Cp936ToUtf8(parent.Path());
    AlbumFolders names([&parent](const std::string& name) { return parent.Holds(platform::Utf8ToCp936(name)); });
    int status = kAllStored;
    bool first = true;
    for (size_t k = 0; k < links.size() && status != kOutputLost; ++k) {
        // A name taken between the check and the making is passed by.
        std::optional<platform::FolderHandle> folder;
        std::string name, why;
        while (!folder && why.empty() && !(name = names.Next(links[k])).empty()) {
            folder = MakeFreshFolder(parent, name, why);
        }
        const std::string shownLink = ShownAddress(links[k]);
        if (!folder) {
            terminal.Problem("no folder for the album '" + shownLink + "' in '" + ShownText(parentPath) + "'" +
                             (why.empty() ? "" : ": " + why));
            status = WorseStatus(status, kSomeFailed);
            continue;
        }
        const bool named = terminal.Output((first ? "==> " : "\n==> ") + ShownProgramText(folder->Path()) + " <==\n");
        first = false;
        const int albumStatus =
            named ? RunAlbum({.link = links[k], .linkText = linkTexts[k], .folder = *folder}, settings, terminal)
                  : kOutputLost;
        // An album whose page did not come, or that never began, leaves no folder behind.
        if (albumStatus == kPageFailed || !named) parent.RemoveEmptyFolder(platform::Utf8ToCp936(name));
        status = WorseStatus(status, albumStatus);
    }
    return status;
}

}  // namespace ardelon
