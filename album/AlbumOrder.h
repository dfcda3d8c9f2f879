// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "album/AlbumPage.h"
#include "album/PageWalk.h"
#include "album/PictureNames.h"
#include "album/PictureSelection.h"
#include "album/SizeBounds.h"
#include "common/Types.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/PictureReader.h"
#include "platform/system/ExtendedAttributes.h"
#include "platform/system/FolderHandle.h"
#include "web/CookieFile.h"

namespace ardelon {

// What the requests of an album send and how they are bounded: what the
// page's and the pictures' take alike, and each one's own bounds.
struct AlbumRequests {
    platform::TransferSettings transfers;
    // A page request's bound for each phase (nothing: the request's own),
    // and on it as a whole (zero: none).
    std::optional<int> pageTimeoutSeconds;
    std::chrono::milliseconds pageTimeLimit{0};
    // A picture's longest silence once its request went out, and the bound
    // on its fetch as a whole (zero: none).
    std::chrono::milliseconds pictureStallTimeout{0};
    std::chrono::milliseconds pictureTimeLimit{0};
    // A picture's bound on connecting when `transfers` names none.
    std::chrono::milliseconds pictureConnectTimeout{0};
    // The pictures' Referer, sent ahead of the header lines, so that a line
    // naming another one wins; nothing: none but theirs.
    std::optional<std::string> pictureReferer;
    const std::vector<FileCookie>* cookies = nullptr;  // null: no cookies go with any request
    // Told of every request and status line, the page's and the pictures'.
    std::optional<platform::ExchangeObserver> exchange;
};

// How the pictures are fetched and stored.
struct AlbumDownload {
    std::optional<std::uint64_t> pictureSizeCap;                // nothing: the reader's own cap
    int picturesInFlight = platform::kDefaultPicturesInFlight;  // 1 to kMostPicturesInFlight
    int retries = 0;                                            // new attempts of a picture that failed
    bool resume = false;                                        // complete the files of an earlier run
    bool keepExisting = false;                                  // a path that holds a file is not fetched
    bool failOnErrorStatus = false;                             // an answer of 400 or more stores no file
    PictureNaming naming;                                       // the files' names
    SizeBounds sizes;  // a picture outside them is skipped: no file, neither stored nor failed
    // The extended attributes each stored picture gets (--xattr); none without.
    std::function<platform::FileAttributes(const WireAddress& address)> attributes;
};

// An info file beside the album's pictures (--write-info): where each came from.
struct InfoRule {
    std::string link;  // the album's link as given (UTF-8), without its credentials
};

// An archive of the pictures stored by earlier runs: a picture it holds is
// not fetched and counts as stored, and each picture stored whole is noted.
// The run asks and tells it one call at a time, from its threads.
struct ArchiveRule {
    std::function<bool(const WireAddress& address)> holds;
    std::function<bool(const WireAddress& address)> note;  // false: not noted, the picture counts as failed
};

// One album for the engine to run.
struct AlbumOrder {
    WireAddress link;  // the album page's address as it goes out
    // Where the pictures go: a folder opened before the page is asked for,
    // its Path() a full path in GBK; not open with addressesOnly.
    platform::FolderHandle folder;
    // The pictures go into a sub-folder of `folder` that the front end makes
    // once the page has come (AlbumEvents::FolderDue).
    bool folderAfterPage = false;
    PageFinding finding;
    // Which of the pictures found are taken, each keeping its place; null: every one.
    const PictureSelection* selection = nullptr;
    AlbumRequests requests;
    AlbumDownload download;
    std::optional<ArchiveRule> archive;
    std::optional<InfoRule> info;
    bool addressesOnly = false;  // the pictures' addresses are handed on, nothing is downloaded
    // True ends the run where it stands: the page request at once, the
    // download after the pictures being stored, which keep what came.
    std::function<bool()> stopped;
    // The album's pages when the front end had them walked already
    // (WalkAlbumPages), taken over by the run; null: they are fetched first.
    WalkedAlbum* walked = nullptr;
};

}  // namespace ardelon
