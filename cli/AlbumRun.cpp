// SPDX-License-Identifier: MIT
#include "cli/AlbumRun.h"

#include <ctime>
#include <mutex>
#include <system_error>

#include "album/AlbumPage.h"
#include "album/AlbumTexts.h"
#include "album/DownloadJob.h"
#include "cli/AlbumFolders.h"
#include "cli/AlbumTurns.h"
#include "cli/DownloadReport.h"
#include "cli/ExchangeLines.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/PageVerdict.h"
#include "cli/PageWalk.h"
#include "cli/ShownText.h"
#include "datetime/DateTimeText.h"
#include "platform/http/Url.h"
#include "platform/system/FileStore.h"
#include "platform/system/LocalClock.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The addresses of the pictures, one per line, in blocks; false once
// standard output refused them.
bool PrintAddresses(const AlbumPictures& pictures, Terminal& terminal) {
    const int count = pictures.Count();
    for (int i = 1; i <= count; ++i) {
        // An address of printable ASCII is shown as it is, without a copy.
        if (const std::optional<std::string_view> listed = pictures.Listed(i); listed && IsPrintableAscii(*listed)) {
            if (!terminal.Gather(*listed) || !terminal.Gather("\n")) return false;
            continue;
        }
        const std::optional<Text> address = pictures.Address(i);
        if (address && !terminal.Gather(ShownText(platform::Cp936ToUtf8(*address)) + "\n")) return false;
    }
    return terminal.EndBlocks();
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

// The album's first page and the pictures of every page walked.
WalkedAlbum FetchAlbum(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal) {
    auto cookiesFor = [&settings](const Text& address) -> std::optional<Text> {
        if (!settings.cookies) return std::nullopt;
        return RequestCookieList(*settings.cookies, address);
    };
    const platform::ExchangeObserver exchange =
        settings.verbose ? ExchangeLines(terminal) : platform::ExchangeObserver();
    const platform::ExchangeObserver* watch = settings.verbose ? &exchange : nullptr;
    PageFinding finding = settings.finding;
    finding.title = settings.titleFolders;
    return WalkAlbum(album.linkText, ShownAddress(album.link.bytes), finding, cookiesFor, watch, settings.page,
                     terminal);
}

}  // namespace

// The name of a new folder after the current date and time, always on the
// 24-hour clock: two runs twelve hours apart never share it. (The window
// follows the locale's clock.)
Text DatedFolderName() {
    return FormatWithPictures(platform::LocalNowAsOleDate(), platform::Gbk("yyyy年MM月dd日 "),
                              platform::Gbk("HH时mm分ss秒"));
}

std::optional<NewFolder> MakeNewFolder(const platform::FolderHandle& parent, const Text& name, Terminal& terminal) {
    const Text chosen = name.empty() ? DatedFolderName() : name;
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
    WalkedAlbum fetchedNow;
    if (!album.walked) fetchedNow = FetchAlbum(album, settings, terminal);
    WalkedAlbum& walked = album.walked ? *album.walked : fetchedNow;
    FetchedPage& page = walked.first;
    // Interrupted while the page came: nothing of the album is begun.
    if (InterruptSignal() != 0) return kSomeFailed;
    const bool pageEmpty = walked.firstEmpty;
    const bool titleFolder = album.newFolder && album.newFolderName.empty() && settings.titleFolders;
    const Text title = titleFolder ? platform::Utf8ToCp936(walked.firstTitle) : Text();
    // Every address is ASCII (as it goes on the wire), the same bytes in GBK.
    const AlbumPictures pictures(std::move(walked.addresses));

    // The run log is standard output, oldest first: the analysis, then one
    // line per picture. With -g standard output holds the addresses alone.
    if (!settings.printAddresses && !terminal.Log(ForTerminal(texts::FoundLine(pictures.Count())))) {
        return kOutputLost;
    }

    const PageVerdict verdict = JudgePage(page.status, page.transfer, pageEmpty);
    if (verdict.fetched == PageFetched::No) {
        terminal.Problem("page '" + ShownAddress(album.link.bytes) + "': " + verdict.why);
        return kPageFailed;
    }
    if (verdict.fetched == PageFetched::Partly) {
        terminal.Problem("page '" + ShownAddress(album.link.bytes) + "' came incomplete: " + verdict.why +
                         (settings.printAddresses ? "; the addresses found in what came are printed"
                                                  : "; the pictures found in what came are saved"));
    }

    // A later page that did not come whole, or a page whose pictures could
    // not all be found, makes the album incomplete.
    const bool incomplete = verdict.fetched == PageFetched::Partly || walked.laterPageProblem || walked.findingCut;
    if (settings.printAddresses) {
        if (!PrintAddresses(pictures, terminal)) return kOutputLost;
        return incomplete ? kPageIncomplete : kAllStored;
    }

    // The files go into the folders opened before the page came, however
    // their paths lead now.
    Text folder = album.folder.Path();
    std::vector<platform::FolderHandle> pinned = {album.folder};
    if (album.newFolder) {
        // Made before any picture is fetched, so that a folder that cannot be
        // made is told once, not once per picture.
        const std::optional<NewFolder> made =
            MakeNewFolder(album.folder, titleFolder ? title : album.newFolderName, terminal);
        if (!made) return kSomeFailed;
        folder = made->folder.Path();
        pinned.push_back(made->folder);
    }
    DownloadSettings download;
    download.picturesInFlight = settings.picturesInFlight;
    if (settings.pictureSizeCap) download.pictureSizeCap = *settings.pictureSizeCap;
    download.rules.retries = settings.retries;
    download.rules.resume = settings.resume;
    download.rules.serverTimes = true;
    download.rules.pinned = std::move(pinned);
    download.rules.keepExisting = settings.noClobber;
    download.rules.failOnErrorStatus = settings.failOnError;
    download.rules.noFileWithoutAnswer = true;
    download.rules.keepPartsOnStop = [] { return InterruptSignal() != 0; };
    if (settings.verbose) download.rules.exchange = ExchangeLines(terminal);
    download.rules.reader = settings.reader;
    if (settings.refererIsPage) {
        // First, so that a Referer of -H still wins. The link's user name,
        // password and fragment stay here: the pictures' hosts are others.
        const std::optional<platform::Url> link = platform::Url::Parse(album.link.bytes);
        if (link) {
            download.rules.reader.headers.insert(download.rules.reader.headers.begin(), "Referer: " + link->Referrer());
        }
    }
    if (settings.cookies) {
        const std::vector<FileCookie>& fileCookies = *settings.cookies;
        download.rules.cookies = [&fileCookies](const Text& address) {
            return Utf8Text{CookiesForUrl(fileCookies, platform::Cp936ToUtf8(address), std::time(nullptr))};
        };
    }
    download.naming = settings.naming;
    // The files are named while the next pictures come.
    download.ownWriter = true;
    DownloadReport::Noted noted;
    AlbumTurns turns(pictures, folder, terminal);
    // The archive is asked on the job's thread and told on the writer's, one at a time.
    std::mutex archiveInUse;
    if (ArchiveNotes* archive = settings.archive) {
        // A picture the archive holds counts as stored without a request.
        turns.Skip([archive, &archiveInUse](const Text& address) {
            std::lock_guard lock(archiveInUse);
            return archive->Holds(platform::Cp936ToUtf8(address));
        });
        // A wait for another run's lock that an interrupt cut short is not
        // told: the run ends with its one message, and the next run fetches
        // that picture again.
        noted = [archive, &archiveInUse](const Text& address) {
            std::lock_guard lock(archiveInUse);
            return archive->Add(platform::Cp936ToUtf8(address)) || InterruptSignal() != 0;
        };
    }
    DownloadReport report(terminal, std::move(noted));
    report.Start(pictures.Count());
    DownloadJob(std::move(download), turns, report).Run();
    terminal.EndProgress();
    report.Finish();
    if (terminal.OutputLost()) return kOutputLost;
    if (incomplete) return kPageIncomplete;
    return report.Failed() ? kSomeFailed : kAllStored;
}

int RunAlbumsInOwnFolders(const std::vector<std::string>& links, const std::vector<Text>& linkTexts,
                          const platform::FolderHandle& parent, const AlbumRunSettings& settings, Terminal& terminal) {
    const std::string parentPath = platform::Cp936ToUtf8(parent.Path());
    AlbumFolders names([&parent](const std::string& name) { return parent.Holds(platform::Utf8ToCp936(name)); });
    int status = kAllStored;
    bool first = true;
    for (size_t k = 0; k < links.size() && status != kOutputLost && InterruptSignal() == 0; ++k) {
        // Named after the page's title, the folder is made once the page has come.
        std::optional<WalkedAlbum> walked;
        std::string base = AlbumFolderBase(links[k]);
        if (settings.titleFolders) {
            walked = FetchAlbum({.link = Utf8Text{links[k]}, .linkText = linkTexts[k]}, settings, terminal);
            if (InterruptSignal() != 0) break;
            if (!walked->firstTitle.empty()) base = walked->firstTitle;
        }
        std::optional<platform::FolderHandle> folder;
        std::string name, why;
        // A name taken between the check and the making is passed by.
        while (!folder && why.empty() && !(name = names.Next(base)).empty()) {
            folder = MakeFreshFolder(parent, name, why);
        }
        const std::string shownLink = ShownAddress(links[k]);
        if (!folder) {
            terminal.Problem("no folder for the album '" + shownLink + "' in '" + ShownText(parentPath) + "'" +
                             (why.empty() ? "" : ": " + why));
            status = WorseStatus(status, kSomeFailed);
            continue;
        }
        const bool named = terminal.Log((first ? "==> " : "\n==> ") + ShownProgramText(folder->Path()) + " <==\n");
        first = false;
        const int albumStatus = named ? RunAlbum({.link = Utf8Text{links[k]},
                                                  .linkText = linkTexts[k],
                                                  .folder = *folder,
                                                  .walked = walked ? &*walked : nullptr},
                                                 settings, terminal)
                                      : kOutputLost;
        // An album whose page did not come, or that never began (an interrupt
        // among the reasons), leaves no folder behind.
        if (albumStatus == kPageFailed || !named || InterruptSignal() != 0) {
            parent.RemoveEmptyFolder(platform::Utf8ToCp936(name));
        }
        status = WorseStatus(status, albumStatus);
    }
    return status;
}

}  // namespace ardelon
