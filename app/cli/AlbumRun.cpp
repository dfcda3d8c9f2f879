// SPDX-License-Identifier: MIT
#include "app/cli/AlbumRun.h"

#include <ctime>
#include <filesystem>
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

namespace fs = std::filesystem;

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

// Makes a new folder `name` (UTF-8) inside `parent` (GBK) that was not there
// before; gives its GBK path, or nothing with the reason in `why` (the empty
// text when the name was already taken).
std::optional<Text> MakeFreshFolder(const Text& parent, const std::string& name, std::string& why) {
    const Text path = parent + platform::kPathSeparator + platform::Utf8ToCp936(name);
    std::error_code error;
    why.clear();
    if (fs::create_directory(fs::path(platform::Cp936ToUtf8(path)), error)) return path;
    if (error) why = error.message();
    return std::nullopt;
}

}  // namespace

std::optional<Text> MakeNewFolder(const Text& parent, const Text& name, Terminal& terminal) {
    const Text chosen = name.empty() ? DateTimeToText() : name;
    const std::string target = platform::Cp936ToUtf8(parent + platform::kPathSeparator + chosen);
    std::error_code notMade;
    fs::create_directory(fs::path(target), notMade);
    if (notMade || !fs::is_directory(fs::path(target), notMade)) {
        const std::string why = notMade ? notMade.message() : "something that is no folder has that name";
        terminal.Problem("cannot make the folder '" + ShownText(target) + "': " + why);
        return std::nullopt;
    }
    return chosen;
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
    app.SetPictureRules(std::move(pictures));
    app.SetDownloadObserver(&report);
    if (settings.pictureSizeCap) app.SetPictureSizeCap(*settings.pictureSizeCap);
    app.SetPicturesInFlight(settings.picturesInFlight);
    runTime.CreateMainWindow(MainWindowSpec(), app);

    // The folder first, then the link: setting the link box runs the analysis.
    runTime.SetControlText(kFolderBox, album.folder);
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
        const std::optional<Text> name = MakeNewFolder(album.folder, album.newFolderName, terminal);
        if (!name) {
            app.ExitCleanUp();
            return kSomeFailed;
        }
        runTime.SetAnswer(*name);
    }

    report.Start(app.State().ImageMatchCount().value_or(0));
    runTime.Click(album.newFolder ? kDownloadNewButton : kDownloadButton);
    runTime.JoinThreads();
    terminal.EndProgress();
    app.ExitCleanUp();
    if (terminal.OutputLost()) return kOutputLost;
    if (verdict.fetched == PageFetched::Partly) return kPageIncomplete;
    return report.Failed() ? kSomeFailed : kAllStored;
}

int RunAlbumsInOwnFolders(const std::vector<std::string>& links, const std::vector<Text>& linkTexts, const Text& parent,
                          const AlbumRunSettings& settings, Terminal& terminal) {
    const std::string parentPath = platform::Cp936ToUtf8(parent);
    AlbumFolders names([&parentPath](const std::string& name) {
        std::error_code error;
        return fs::symlink_status(fs::path(parentPath) / name, error).type() != fs::file_type::not_found;
    });
    int status = kAllStored;
    bool first = true;
    for (size_t k = 0; k < links.size() && status != kOutputLost; ++k) {
        // A folder that appears between the check and the making is passed by.
        std::optional<Text> folder;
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
        const bool named = terminal.Output((first ? "==> " : "\n==> ") + ShownProgramText(*folder) + " <==\n");
        first = false;
        const int albumStatus =
            named ? RunAlbum({.link = links[k], .linkText = linkTexts[k], .folder = *folder}, settings, terminal)
                  : kOutputLost;
        // An album whose page did not come, or that never began, leaves no folder behind.
        std::error_code notRemoved;
        if (albumStatus == kPageFailed || !named) fs::remove(fs::path(platform::Cp936ToUtf8(*folder)), notRemoved);
        status = WorseStatus(status, albumStatus);
    }
    return status;
}

}  // namespace ardelon
