// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "album/AddressList.h"
#include "album/AlbumPage.h"
#include "album/PageVerdict.h"
#include "common/Types.h"
#include "platform/html/HtmlEvents.h"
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
    FetchedPage first;              // the first page, whose verdict is the album's
    std::int64_t fetchedAt = 0;     // when its walk began, in seconds since 1970 (UTC)
    std::string firstTitle;         // with PageFinding::title: its title (UTF-8), or empty
    AddressList addresses;          // the pictures of every page, in order
    bool laterPageProblem = false;  // a later page did not come, or came incomplete (told)
    bool findingCut = false;        // the pictures of a page could not all be found (told)
};

// The finder of a page that ended before the page's end.
enum class PageFinder { PicturePattern, UserPattern, NextPattern, Markup };

// Why not all of a page's pictures (or its next page) could be found.
struct FindingCut {
    PageFinder finder = PageFinder::PicturePattern;
    platform::PatternRunEnd patternEnd = platform::PatternRunEnd::Whole;  // of a pattern's run
    platform::HtmlReadEnd markupEnd = platform::HtmlReadEnd::Whole;       // of the markup's reading
};

// Something that went wrong with a page of an album, as a value; the front
// end puts it into words.
struct PageProblem {
    enum class Kind {
        NotCame,     // the page did not come (a later one: the walk ends there)
        CamePartly,  // the page came incomplete; what came is used
        FindingCut,  // its pictures could not all be found
        PageLimit,   // the walk reached its page limit with a next page named
    };
    Kind kind = Kind::NotCame;
    int page = 1;           // the page's number in the walk, from 1
    WireAddress address{};  // the page's request address
    PageVerdict verdict{};  // NotCame, CamePartly
    FindingCut cut{};       // FindingCut
};

using PageProblemSink = std::function<void(const PageProblem& problem)>;

// Fetches the album page at `link` and, with a rule for the next page,
// the pages that follow it, until a page names no next page, names one
// already fetched, or `finding.pages` pages came; the requests of two pages
// start at least the gap of `rules` apart. A later page that does not come
// ends the walk, with the pictures of the pages before it kept. `cookies`
// gives the cookie list of a page's request, if any; `rules` what every page
// request sends beyond its defaults, and when the walk is stopped. The
// problems of the pages go to `told` as they arise, but for the first page's
// verdict, which is the album's and left to the caller.
WalkedAlbum WalkAlbum(const WireAddress& link, const PageFinding& finding,
                      const std::function<std::optional<Text>(const WireAddress& address)>& cookies,
                      const platform::ExchangeObserver* exchange, const PageRequestRules& rules,
                      const PageProblemSink& told);

}  // namespace ardelon
