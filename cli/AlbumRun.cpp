// SPDX-License-Identifier: MIT
#include "cli/AlbumRun.h"

#include <system_error>

#include "album/AlbumPage.h"
#include "album/AlbumRun.h"
#include "album/AlbumTexts.h"
#include "cli/AlbumFolders.h"
#include "cli/DownloadReport.h"
#include "cli/ExchangeLines.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/PageProblemWords.h"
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
bool PrintAddresses(const AlbumPictures& pictures, const ChosenPictures* chosen, Terminal& terminal) {
    const int count = pictures.Count();
    for (int i = 1; i <= count; ++i) {
        // An address of printable ASCII is shown as it is, without a copy.
        if (const std::optional<std::string_view> listed = pictures.Listed(i);
            listed && IsPrintableAscii(*listed) && (!chosen || chosen->Holds(i))) {
            if (!terminal.Gather(*listed) || !terminal.Gather("\n")) return false;
            continue;
        }
        const std::optional<WireAddress> address = chosen ? chosen->Address(i) : pictures.Address(i);
        if (address && !terminal.Gather(ShownText(address->bytes) + "\n")) return false;
    }
    return terminal.EndBlocks();
}

// Makes a new folder `name` (UTF-8) inside `parent` that was not there
// before and opens it; nothing with the reason in `why` (the empty text when
// the name was already taken).
std::optional<platform::FolderHandle> MakeFreshFolder(const platform::FolderHandle& parent, const std::string& name,
                                                      std::string& why) {
    const platform::SystemPath text = platform::SystemPathOf(Utf8Text{name});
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

bool Interrupted() { return InterruptSignal() != 0; }

// The engine's order for `album`: where its pictures go, how they are found
// and fetched.
AlbumOrder OrderFor(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal) {
    AlbumOrder order;
    order.link = album.linkText;
    order.folder = album.folder;
    order.folderAfterPage = album.newFolder;
    order.finding = settings.finding;
    // The info file holds the page's title.
    order.finding.title = settings.titleFolders || settings.writeInfo;
    order.requests = settings.requests;
    order.requests.cookies = settings.cookies;
    if (settings.verbose) order.requests.exchange = ExchangeLines(terminal);
    if (settings.refererIsPage) {
        // A Referer of -H still wins. The link's user name, password and
        // fragment stay here: the pictures' hosts are others.
        const std::optional<platform::Url> link = platform::Url::Parse(album.link.bytes);
        if (link) order.requests.pictureReferer = link->Referrer();
    }
    order.download = {.pictureSizeCap = settings.pictureSizeCap,
                      .picturesInFlight = settings.picturesInFlight,
                      .retries = settings.retries,
                      .resume = settings.resume,
                      .keepExisting = settings.noClobber,
                      .failOnErrorStatus = settings.failOnError,
                      .naming = settings.naming,
                      .sizes = settings.sizes,
                      .attributes = {}};
    if (settings.xattr) {
        order.download.attributes = [link = album.linkText.bytes](const WireAddress& address) {
            return OriginAttributes(address, link);
        };
    }
    // No credential of the link goes into the info file.
    if (settings.writeInfo) order.info = InfoRule{platform::WithoutCredentials(album.link.bytes)};
    if (ArchiveNotes* archive = settings.archive) {
        order.archive = ArchiveRule{
            .holds = [archive](const WireAddress& address) { return archive->Holds(address.bytes); },
            // A wait for another run's lock that an interrupt cut short is not
            // told: the run ends with its one message, and the next run
            // fetches that picture again.
            .note = [archive](const WireAddress& address) { return archive->Add(address.bytes) || Interrupted(); }};
    }
    order.selection = settings.selection;
    order.addressesOnly = settings.printAddresses;
    order.stopped = Interrupted;
    order.walked = album.walked;
    return order;
}

// An album's run told on the terminal: the log on standard output, the
// problems and the progress on standard error.
class TerminalEvents : public AlbumEvents {
public:
    TerminalEvents(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal)
        : album_(album),
          settings_(settings),
          terminal_(terminal),
          shownLink_(ShownAddress(album.link.bytes)),
          report_(terminal) {}

    void PageProblem(const ardelon::PageProblem& problem) override {
        terminal_.Problem(PageProblemWords(problem, shownLink_, settings_.printAddresses));
    }
    // The run log is standard output, oldest first: the analysis, then one
    // line per picture. With -g standard output holds the addresses alone.
    bool PicturesFound(int count) override { return terminal_.Log(ForTerminal(texts::FoundLine(count))); }
    void PicturesChosen(const ChosenPictures& chosen) override {
        chosen_ = &chosen;
        report_.Choose(&chosen);
    }
    bool AddressesFound(const AlbumPictures& pictures) override { return PrintAddresses(pictures, chosen_, terminal_); }
    std::optional<platform::FolderHandle> FolderDue(const platform::FolderHandle& parent,
                                                    const std::string& pageTitle) override {
        const bool titleFolder = album_.newFolderName.empty() && settings_.titleFolders;
        const platform::SystemPath name =
            titleFolder ? platform::SystemPathOf(Utf8Text{AlbumTitleBase(pageTitle)}) : album_.newFolderName;
        std::optional<NewFolder> made = MakeNewFolder(parent, name, terminal_);
        if (!made) return std::nullopt;
        return std::move(made->folder);
    }
    void DownloadBegins(int pictures) override { report_.Start(pictures); }
    void BytesArrived(int index, std::size_t bytes) override { report_.BytesArrived(index, bytes); }
    void PictureStored(const PictureOutcome& outcome, const PictureFaults& faults) override {
        report_.PictureStored(outcome, faults);
        const std::string line = settings_.xattr ? settings_.xattr->LineFor(outcome) : std::string();
        if (!line.empty()) terminal_.Problem(ShownText(line));
    }
    void InfoNotTaken(const platform::SystemPath& path, const std::string& why) override {
        terminal_.Problem("the info file '" + ShownText(path.bytes) + "' is not taken: " + ShownText(why) +
                          "; what this run knows replaces it");
    }
    void InfoNotWritten(const platform::SystemPath& path, const std::string& why) override {
        terminal_.Problem("cannot write the info file '" + ShownText(path.bytes) + "': " + why);
    }
    void TurnEnded(int index) override { report_.TurnEnded(index); }
    void DownloadEnded(const AlbumOutcome& outcome) override {
        terminal_.EndProgress();
        report_.Finish(outcome);
    }
    bool LogRefused() override { return terminal_.OutputLost(); }

private:
    const AlbumJob& album_;
    const AlbumRunSettings& settings_;
    Terminal& terminal_;
    const std::string shownLink_;
    DownloadReport report_;
    const ChosenPictures* chosen_ = nullptr;
};

// The album's pages, walked before its folder is made.
WalkedAlbum FetchAlbum(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal) {
    TerminalEvents events(album, settings, terminal);
    return WalkAlbumPages(OrderFor(album, settings, terminal), events);
}

}  // namespace

// The name of a new folder after the current date and time, always on the
// 24-hour clock: two runs twelve hours apart never share it. (The window
// follows the locale's clock.)
Text DatedFolderName() {
    return FormatWithPictures(platform::LocalNowAsOleDate(), platform::Gbk("yyyy年MM月dd日 "),
                              platform::Gbk("HH时mm分ss秒"));
}

std::optional<NewFolder> MakeNewFolder(const platform::FolderHandle& parent, const platform::SystemPath& name,
                                       Terminal& terminal) {
    const platform::SystemPath chosen = name.empty() ? platform::SystemPathOf(GbkText{DatedFolderName()}) : name;
    const std::error_code notMade = parent.MakeFolder(chosen);
    platform::FolderHandle folder = parent.OpenFolder(chosen);
    if (!folder.IsOpen()) {
        // Something that is no folder under the name is told as the reason
        // it could not be made.
        const std::error_code why = notMade ? notMade : folder.Error();
        terminal.Problem("cannot make the folder '" + ShownText(folder.Path().bytes) + "': " + why.message());
        return std::nullopt;
    }
    return NewFolder{chosen, std::move(folder)};
}

int RunAlbumJob(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal) {
    TerminalEvents events(album, settings, terminal);
    return AlbumStatus(RunAlbum(OrderFor(album, settings, terminal), events));
}

int RunAlbumsInOwnFolders(const std::vector<std::string>& links, const std::vector<WireAddress>& linkTexts,
                          const platform::FolderHandle& parent, const AlbumRunSettings& settings, Terminal& terminal) {
    const std::string parentPath = parent.Path().bytes;
    AlbumFolders names(
        [&parent](const std::string& name) { return parent.Holds(platform::SystemPathOf(Utf8Text{name})); });
    int status = kAllStored;
    bool first = true;
    for (size_t k = 0; k < links.size() && status != kOutputLost && InterruptSignal() == 0; ++k) {
        // Named after the page's title, the folder is made once the page has come.
        std::optional<WalkedAlbum> walked;
        std::string base = AlbumFolderBase(links[k]);
        if (settings.titleFolders) {
            walked = FetchAlbum({.link = Utf8Text{links[k]}, .linkText = linkTexts[k]}, settings, terminal);
            if (InterruptSignal() != 0) break;
            const std::string titleBase = AlbumTitleBase(walked->firstTitle);
            if (!titleBase.empty()) base = titleBase;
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
        const bool named = terminal.Log((first ? "==> " : "\n==> ") + ShownText(folder->Path().bytes) + " <==\n");
        first = false;
        const int albumStatus = named ? RunAlbumJob({.link = Utf8Text{links[k]},
                                                     .linkText = linkTexts[k],
                                                     .folder = *folder,
                                                     .walked = walked ? &*walked : nullptr},
                                                    settings, terminal)
                                      : kOutputLost;
        // An album whose page did not come, or that never began (an interrupt
        // among the reasons), leaves no folder behind.
        if (albumStatus == kPageFailed || !named || InterruptSignal() != 0) {
            parent.RemoveEmptyFolder(platform::SystemPathOf(Utf8Text{name}));
        }
        status = WorseStatus(status, albumStatus);
    }
    return status;
}

}  // namespace ardelon
