// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "album/AlbumOrder.h"
#include "album/AlbumPage.h"
#include "album/OriginAttributes.h"
#include "album/PageWalk.h"
#include "album/PictureNames.h"
#include "album/PictureSelection.h"
#include "album/SizeBounds.h"
#include "cli/ArchiveNotes.h"
#include "cli/Terminal.h"
#include "common/Types.h"
#include "platform/http/PictureReader.h"
#include "platform/system/FolderHandle.h"
#include "web/CookieFile.h"
#include "web/RetryRule.h"

namespace ardelon {

// What every album of one ardelon-get run shares.
struct AlbumRunSettings {
    const std::vector<FileCookie>* cookies = nullptr;           // from --cookies; null when none was given
    bool printAddresses = false;                                // -g: the addresses only, nothing downloaded
    std::optional<std::uint64_t> pictureSizeCap;                // --max-filesize; nothing: the built-in cap
    int picturesInFlight = platform::kDefaultPicturesInFlight;  // --jobs
    int retries = kDefaultRetries;                              // --retries
    bool resume = false;                                        // -c, --continue
    PictureNaming naming;                                       // --names, --pad, --ext
    bool titleFolders = false;                                  // --album-name title
    ArchiveNotes* archive = nullptr;                            // --download-archive; null when none
    // The request options: what the page requests and the picture requests
    // send beyond their defaults, and their bounds and pace.
    AlbumRequests requests;
    bool refererIsPage = false;  // --referer=page: each album's link is its pictures' Referer
    bool noClobber = false;      // -nc, --no-clobber
    bool failOnError = false;    // -f, --fail
    bool verbose = false;        // -v: the exchanges on standard error
    PageFinding finding;         // --pattern, --pictures, --next, --pages; the default: the picture pattern, one page
    const PictureSelection* selection = nullptr;  // --range, --accept-regex, --reject-regex; null: every picture
    SizeBounds sizes;                             // --min-size, --max-size
    bool writeInfo = false;                       // --write-info: each album's info file beside its pictures
    AttributeNotice* xattr = nullptr;             // --xattr: what the run tells of attributes not set; null without
};

// One album of the run: its link, and where its pictures go.
struct AlbumJob {
    Utf8Text link{};         // as given
    WireAddress linkText{};  // the same as it goes out
    // Where the pictures go: a folder opened before the page is asked for,
    // its Path() a full path; not open with printAddresses.
    platform::FolderHandle folder{};
    // A new sub-folder of `folder` made for the pictures once the page has
    // come (--new-folder with one link); `newFolderName` empty: the dated name, or
    // with titleFolders the first page's title.
    bool newFolder = false;
    platform::SystemPath newFolderName{};
    // The album's pages when they came before its folder was made (a folder
    // named after the first page's title), taken over by RunAlbum; null: they
    // are fetched first.
    WalkedAlbum* walked = nullptr;
};

// Fetches the album's page, then stores its pictures (or, with
// printAddresses, writes their addresses to standard output), reporting on
// `terminal`; gives the album's exit status (never kUsage).
int RunAlbumJob(const AlbumJob& album, const AlbumRunSettings& settings, Terminal& terminal);

// The albums at `links` (UTF-8; `linkTexts` the same in wire form), each into a new
// folder of its own made inside `parent` and opened before its page is asked
// for, named after its link (or, with titleFolders, made once the page has
// come and named after its title) and never one that was there before;
// standard output names the folder before the album's log. An album whose page did not come leaves no folder behind.
// Gives the worst of the albums' statuses; after standard output was lost no further album is fetched.
int RunAlbumsInOwnFolders(const std::vector<std::string>& links, const std::vector<WireAddress>& linkTexts,
                          const platform::FolderHandle& parent, const AlbumRunSettings& settings, Terminal& terminal);

// A folder made for a run: its name inside its parent, and the folder opened.
struct NewFolder {
    platform::SystemPath name;
    platform::FolderHandle folder;
};

// Makes the folder `name` (empty: named after the current date and
// time) inside `parent`, or takes the folder of that name already there, and
// opens it (never through a symbolic link of that name). Nothing after
// telling `terminal` why it cannot be made.
std::optional<NewFolder> MakeNewFolder(const platform::FolderHandle& parent, const platform::SystemPath& name,
                                       Terminal& terminal);

}  // namespace ardelon
