// SPDX-License-Identifier: MIT
#include "album/AlbumRun.h"

#include <ctime>
#include <mutex>
#include <utility>

#include "album/AlbumInfo.h"
#include "album/AlbumTurns.h"
#include "album/DownloadJob.h"
#include "album/PageVerdict.h"
#include "platform/http/Url.h"
#include "platform/system/UtcTime.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

bool Stopped(const AlbumOrder& order) { return order.stopped && order.stopped(); }

// The page request's rules of the order, stopped when the order is; the
// walk decodes each page once, so the request hands on its bytes only.
PageRequestRules PageRules(const AlbumOrder& order) {
    const AlbumRequests& requests = order.requests;
    PageRequestRules rules;
    static_cast<platform::TransferSettings&>(rules) = requests.transfers;
    rules.timeoutSeconds = requests.pageTimeoutSeconds;
    rules.timeLimit = requests.pageTimeLimit;
    rules.stopped = order.stopped;
    rules.bytesOnly = true;
    return rules;
}

// The picture reader's settings of the order.
platform::ReaderSettings PictureSettings(const AlbumRequests& requests) {
    platform::ReaderSettings settings;
    static_cast<platform::TransferSettings&>(settings) = requests.transfers;
    settings.stallTimeout = requests.pictureStallTimeout;
    settings.timeLimit = requests.pictureTimeLimit;
    if (!settings.connectTimeout) settings.connectTimeout = requests.pictureConnectTimeout;
    if (requests.pictureReferer)
        settings.headers.insert(settings.headers.begin(), "Referer: " + *requests.pictureReferer);
    return settings;
}

// The cookie list that goes with a page request for `address` at this
// moment, in GBK: the page request sends its header lines as program text.
Text RequestCookieList(const std::vector<FileCookie>& cookies, const WireAddress& address) {
    return platform::Utf8ToCp936(CookiesForUrl(cookies, address.bytes, std::time(nullptr)));
}

// The archive of the order, asked on the job's thread and told on the
// writer's, one call at a time.
class GuardedArchive {
public:
    explicit GuardedArchive(const ArchiveRule& rule) : rule_(rule) {}
    bool Holds(const WireAddress& address) {
        std::lock_guard lock(mutex_);
        return rule_.holds(address);
    }
    bool Note(const WireAddress& address) {
        std::lock_guard lock(mutex_);
        return rule_.note(address);
    }

private:
    const ArchiveRule& rule_;
    std::mutex mutex_;
};

// Between the job and the front end: judges each picture, notes those
// stored whole in the archive, counts them, and notes each in the info file.
class PictureTally : public DownloadEvents {
public:
    PictureTally(AlbumEvents& events, GuardedArchive* archive, AlbumInfo* info, const ChosenPictures* chosen)
        : events_(events), archive_(archive), info_(info), chosen_(chosen) {}

    void BytesArrived(int index, std::size_t bytes) override { events_.BytesArrived(index, bytes); }
    void PictureStored(const PictureOutcome& outcome) override {
        // A picture skipped for its size is neither stored nor failed, and
        // not noted in the archive: a later run asks for it again.
        if (!outcome.skipped.empty()) {
            {
                std::lock_guard lock(mutex_);
                ++skipped_;
            }
            events_.PictureStored(outcome, PictureFaults{});
            if (info_) info_->Note(outcome);
            return;
        }
        PictureFaults faults = JudgePicture(outcome);
        if (!faults.Any() && archive_ && !archive_->Note(outcome.address)) faults.notNoted = true;
        {
            std::lock_guard lock(mutex_);
            if (!outcome.alreadyWhole) bytes_ += outcome.fetch->bytes;
            ++(faults.Any() ? failed_ : stored_);
        }
        events_.PictureStored(outcome, faults);
        if (info_) info_->Note(outcome);
    }
    // The turns of the pictures not taken are told to nobody.
    void TurnEnded(int index) override {
        if (!chosen_ || chosen_->Holds(index)) events_.TurnEnded(index);
    }

    void CountInto(AlbumOutcome& outcome) {
        std::lock_guard lock(mutex_);
        outcome.stored = stored_;
        outcome.failed = failed_;
        outcome.skipped = skipped_;
        outcome.bytes = bytes_;
    }

private:
    AlbumEvents& events_;
    GuardedArchive* archive_;
    AlbumInfo* info_;
    const ChosenPictures* chosen_;
    std::mutex mutex_;
    int stored_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
    std::uint64_t bytes_ = 0;
};

// The settings of the download job of `order` into `folder` (with the
// folders opened for it pinned).
DownloadSettings JobSettings(const AlbumOrder& order, std::vector<platform::FolderHandle> pinned) {
    const AlbumDownload& asked = order.download;
    DownloadSettings download;
    download.picturesInFlight = asked.picturesInFlight;
    if (asked.pictureSizeCap) download.pictureSizeCap = *asked.pictureSizeCap;
    download.rules.retries = asked.retries;
    download.rules.resume = asked.resume;
    download.rules.serverTimes = true;
    download.rules.pinned = std::move(pinned);
    download.rules.keepExisting = asked.keepExisting;
    download.rules.failOnErrorStatus = asked.failOnErrorStatus;
    download.rules.noFileWithoutAnswer = true;
    download.rules.keepPartsOnStop = [stopped = order.stopped] { return stopped && stopped(); };
    if (order.requests.exchange) download.rules.exchange = *order.requests.exchange;
    download.rules.reader = PictureSettings(order.requests);
    download.rules.sizes = asked.sizes;
    if (const std::vector<FileCookie>* cookies = order.requests.cookies) {
        download.rules.cookies = [cookies](const WireAddress& address) {
            return Utf8Text{CookiesForUrl(*cookies, address.bytes, std::time(nullptr))};
        };
    }
    download.naming = asked.naming;
    download.rules.digests = order.info.has_value();
    download.rules.attributes = asked.attributes;
    // The files are named while the next pictures come.
    download.ownWriter = true;
    return download;
}

}  // namespace

WalkedAlbum WalkAlbumPages(const AlbumOrder& order, AlbumEvents& events) {
    auto cookiesFor = [&order](const WireAddress& address) -> std::optional<Text> {
        if (!order.requests.cookies) return std::nullopt;
        return RequestCookieList(*order.requests.cookies, address);
    };
    const platform::ExchangeObserver* exchange = order.requests.exchange ? &*order.requests.exchange : nullptr;
    const std::int64_t began = platform::SecondsNow();
    WalkedAlbum walked = WalkAlbum(order.link, order.finding, cookiesFor, exchange, PageRules(order),
                                   [&events](const PageProblem& problem) { events.PageProblem(problem); });
    walked.fetchedAt = began;
    return walked;
}

AlbumOutcome RunAlbum(const AlbumOrder& order, AlbumEvents& events) {
    WalkedAlbum fetchedNow;
    if (!order.walked) fetchedNow = WalkAlbumPages(order, events);
    WalkedAlbum& walked = order.walked ? *order.walked : fetchedNow;
    const FetchedPage& page = walked.first;
    AlbumOutcome outcome;
    // Stopped while the page came: nothing of the album is begun.
    if (Stopped(order)) {
        outcome.end = AlbumEnd::Stopped;
        return outcome;
    }
    // Every address is ASCII (as it goes on the wire), the same bytes in GBK.
    const AlbumPictures pictures(std::move(walked.addresses));
    outcome.pictures = pictures.Count();
    std::optional<ChosenPictures> chosen;
    if (order.selection) chosen.emplace(pictures, *order.selection);
    if (!order.addressesOnly && !events.PicturesFound(pictures.Count())) {
        outcome.end = AlbumEnd::LogRefused;
        return outcome;
    }

    const PageVerdict verdict = JudgePage(page.status, page.transfer, !page.textCame);
    outcome.page = verdict.fetched;
    if (verdict.fetched != PageFetched::Whole) {
        const bool came = verdict.fetched == PageFetched::Partly;
        events.PageProblem({.kind = came ? PageProblem::Kind::CamePartly : PageProblem::Kind::NotCame,
                            .page = 1,
                            .address = order.link,
                            .verdict = verdict});
        if (!came) {
            outcome.end = AlbumEnd::PageMissing;
            return outcome;
        }
    }
    // A later page that did not come whole, or a page whose pictures could
    // not all be found, makes the album incomplete.
    outcome.incomplete = verdict.fetched == PageFetched::Partly || walked.laterPageProblem || walked.findingCut;
    if (chosen) events.PicturesChosen(*chosen);
    if (order.addressesOnly) {
        if (!events.AddressesFound(pictures)) outcome.end = AlbumEnd::LogRefused;
        return outcome;
    }

    // The files go into the folders opened before the page came, however
    // their paths lead now.
    platform::SystemPath folder = order.folder.Path();
    std::vector<platform::FolderHandle> pinned = {order.folder};
    if (order.folderAfterPage) {
        // Made before any picture is fetched, so that a folder that cannot be
        // made is told once, not once per picture.
        std::optional<platform::FolderHandle> made = events.FolderDue(order.folder, walked.firstTitle);
        if (!made) {
            outcome.end = AlbumEnd::NoFolder;
            return outcome;
        }
        folder = made->Path();
        pinned.push_back(std::move(*made));
    }
    std::optional<GuardedArchive> archive;
    if (order.archive) archive.emplace(*order.archive);
    AlbumTurns turns(pictures, folder, [&order, &events] { return Stopped(order) || events.LogRefused(); });
    turns.Choose(chosen ? &*chosen : nullptr);
    // A picture the archive holds counts as stored without a request.
    if (archive) turns.Skip([&archive](const WireAddress& address) { return archive->Holds(address); });
    std::optional<AlbumInfo> info;
    if (order.info) {
        // No credential of the page's address goes into the info file.
        info.emplace(pinned.back(), platform::AlbumInfoRecord{order.info->link,
                                                              platform::WithoutCredentials(page.finalUrl.bytes),
                                                              walked.firstTitle,
                                                              platform::Rfc3339Utc(walked.fetchedAt),
                                                              {}});
        const bool keepsEarlier = order.download.resume || order.download.keepExisting;
        const std::string untrusted = keepsEarlier ? info->KeepEarlier() : std::string();
        if (!untrusted.empty()) events.InfoNotTaken(info->Path(), untrusted);
    }
    PictureTally tally(events, archive ? &*archive : nullptr, info ? &*info : nullptr, chosen ? &*chosen : nullptr);
    events.DownloadBegins(chosen ? chosen->Taken() : pictures.Count());
    DownloadJob(JobSettings(order, std::move(pinned)), turns, tally).Run();
    tally.CountInto(outcome);
    events.DownloadEnded(outcome);
    if (info) {
        const std::string notWritten = info->Write();
        outcome.infoNotWritten = !notWritten.empty();
        if (outcome.infoNotWritten) events.InfoNotWritten(info->Path(), notWritten);
    }
    if (events.LogRefused()) outcome.end = AlbumEnd::LogRefused;
    return outcome;
}

}  // namespace ardelon
