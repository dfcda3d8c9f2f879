// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "album/AlbumPage.h"
#include "cli/Terminal.h"
#include "common/Types.h"
#include "platform/regex/UserPattern.h"

namespace ardelon {

// The most pages --pages lets one album walk, and how many it walks unless told.
inline constexpr int kMostPages = 1000;
inline constexpr int kDefaultPages = 50;

// How the pictures of each page of an album are found, and which page
// follows. Each page is decoded once into UTF-8 and every finder reads that.
// With neither a pattern nor the markup, the picture pattern finds them, with
// the addresses as the page writes them, escaped for the wire (relative ones
// are not fetched); otherwise addresses are read against the page's base as a
// browser reads them.
struct PageFinding {
    const platform::UserPattern* pattern = nullptr;      // --pattern
    bool markup = false;                                 // --pictures
    bool nextAuto = false;                               // --next auto: rel="next"
    const platform::UserPattern* nextPattern = nullptr;  // --next REGEX
    int pages = kDefaultPages;                           // --pages, with --next
    bool title = false;                                  // --album-name title: the first page's title is read

    bool Follows() const { return nextAuto || nextPattern; }
};

// An album's pages as they came.
struct WalkedAlbum {
    FetchedPage first;              // the first page, whose verdict is the album's; its body is not kept
    bool firstEmpty = false;        // the first page came without any text
    std::string firstTitle;         // with PageFinding::title: a folder name after its title (UTF-8), or empty
    AddressList addresses;          // the pictures of every page, in order
    bool laterPageProblem = false;  // a later page did not come, or came incomplete (told)
    bool findingCut = false;        // the pictures of a page could not all be found (told)
};

// Fetches the album page at `link` (GBK; `shownLink` for the user) and, with
// a rule for the next page, the pages that follow it, until a page names no
// next page, names one already fetched, or `finding.pages` pages came; the
// requests of two pages start at least the gap of `rules` apart. A later
// page that does not come ends the walk, with the pictures of the pages
// before it kept. `cookies` gives the cookie list of a page's request, if any;
// `rules` what every page request sends beyond its defaults, and when the
// walk is stopped.
WalkedAlbum WalkAlbum(const Text& link, const std::string& shownLink, const PageFinding& finding,
                      const std::function<std::optional<Text>(const Text& address)>& cookies,
                      const platform::ExchangeObserver* exchange, const PageRequestRules& rules, Terminal& terminal);

}  // namespace ardelon
