// SPDX-License-Identifier: MIT
#include "cli/PageWalk.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "album/PageAddresses.h"
#include "album/PageMarkup.h"
#include "album/PageText.h"
#include "album/PicturePattern.h"
#include "cli/AlbumFolders.h"
#include "cli/Interrupt.h"
#include "cli/PageVerdict.h"
#include "cli/ShownText.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// What one page gives: its pictures' addresses and the page after it.
struct PageFinds {
    AddressList addresses;
    std::optional<std::string> next;  // a request address
    std::vector<std::string> cuts;    // why not all of them could be found, for the user
    bool stopped = false;             // an interrupt ended the finding
};

bool Interrupted() { return InterruptSignal() != 0; }

// Why the reading of a page's markup ended before its end, for the user.
std::string MarkupCut(platform::HtmlReadEnd end) {
    if (end == platform::HtmlReadEnd::TooDeep) {
        return "its markup nests more than " + std::to_string(platform::kMostOpenElements) +
               " elements deep; only the markup before that point is read";
    }
    return "its markup takes the HTML parser more work than a page of its size may; only the markup before that "
           "point is read";
}

// Why a run of `pattern` (named for the user) ended before the end of a page.
std::string PatternCut(std::string_view pattern, platform::PatternRunEnd end) {
    const char* bound = end == platform::PatternRunEnd::OutOfMemory ? "memory" : "steps";
    return std::string(pattern) + " needs more " + bound +
           " than a page of its size may; only the matches before that point are found";
}

// The pictures of `page` (decoded as `text`), found the way `finding` asks.
PageFinds FindOnPage(const FetchedPage& page, const PageText& text, const Text& requested, const PageFinding& finding) {
    PageFinds finds;
    const std::string_view utf8 = text.text.bytes;
    const platform::WebEncoding queryEncoding = text.QueryEncoding();
    if (!finding.pattern && !finding.markup) {
        // Each address is taken from its match in place; most go out as written.
        const platform::PatternRunEnd end = Utf8PicturePattern().EachPiece(
            utf8,
            [&finds, &queryEncoding](std::string_view piece) {
                if (WrittenAsIs(piece)) {
                    finds.addresses.Add(piece);
                } else {
                    finds.addresses.Add(WrittenAddress(piece, queryEncoding));
                }
            },
            Interrupted);
        if (end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
            return finds;
        }
        if (end != platform::PatternRunEnd::Whole) finds.cuts.push_back(PatternCut("the picture pattern", end));
        if (!finding.Follows()) return finds;
    }
    const PageMarkup markup = ReadPageMarkup(utf8, Interrupted);
    if (markup.end == platform::HtmlReadEnd::Stopped) {
        finds.stopped = true;
        return finds;
    }
    // The markup counts where its pictures, its next page or its base is used.
    const bool markupUsed = finding.markup || finding.nextAuto || !markup.base;
    if (markup.end != platform::HtmlReadEnd::Whole && markupUsed) finds.cuts.push_back(MarkupCut(markup.end));
    const std::optional<platform::Url> base =
        PageBase(platform::Cp936ToUtf8(page.finalUrl.empty() ? requested : page.finalUrl), markup.base);
    if (!base) return finds;
    if (finding.pattern) {
        const platform::PatternRunEnd end = finding.pattern->EachPiece(
            utf8,
            [&](std::string_view piece) {
                if (std::optional<std::string> address = RequestAddress(*base, piece, queryEncoding)) {
                    finds.addresses.Add(*address);
                }
            },
            Interrupted);
        if (end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
            return finds;
        }
        if (end != platform::PatternRunEnd::Whole) finds.cuts.push_back(PatternCut("the pattern of --pattern", end));
    } else if (finding.markup) {
        for (const std::vector<std::string>& choices : markup.pictures) {
            if (std::optional<std::string> address = FirstRequestAddress(*base, choices, queryEncoding)) {
                finds.addresses.Add(*address);
            }
        }
    }
    if (finding.nextAuto) finds.next = FirstRequestAddress(*base, markup.next, queryEncoding);
    if (finding.nextPattern) {
        const platform::PatternPieces run = finding.nextPattern->Pieces(utf8, Interrupted);
        finds.next = FirstRequestAddress(*base, run.pieces, queryEncoding);
        if (run.end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
        } else if (run.end != platform::PatternRunEnd::Whole && !finds.next) {
            // The first match that gives an address is the next page; only
            // a run that ended before any did leaves it unknown.
            finds.cuts.push_back(PatternCut("the pattern of --next", run.end));
        }
    }
    if (finds.stopped) finds.next.reset();
    return finds;
}

// Waits until the pause between two starts that `rules` asks for (0.5 to 1.5
// times its gap with randomGap) has passed since `since`, or until its stop
// check says so; at once without a gap.
void PauseBeforeRequest(const PageRequestRules& rules, std::chrono::steady_clock::time_point since) {
    using Clock = std::chrono::steady_clock;
    if (rules.startGap.count() <= 0) return;
    Clock::duration gap = rules.startGap;
    if (rules.randomGap) {
        static thread_local std::mt19937 random{std::random_device{}()};
        std::uniform_real_distribution<double> factor(0.5, 1.5);
        gap = std::chrono::duration_cast<Clock::duration>(rules.startGap * factor(random));
    }
    // In short steps, so that an interrupt ends the pause at once.
    constexpr Clock::duration kStep = std::chrono::milliseconds(100);
    for (Clock::time_point now = Clock::now(); now < since + gap; now = Clock::now()) {
        if (rules.stopped && rules.stopped()) return;
        std::this_thread::sleep_for(std::min<Clock::duration>(kStep, since + gap - now));
    }
}

}  // namespace

WalkedAlbum WalkAlbum(const Text& link, const std::string& shownLink, const PageFinding& finding,
                      const std::function<std::optional<Text>(const Text& address)>& cookies,
                      const platform::ExchangeObserver* exchange, const PageRequestRules& rules, Terminal& terminal) {
    WalkedAlbum walked;
    std::set<Text> seenPages = {link};
    std::set<Text> seenPictures;  // --pictures: each address once, over all pages
    Text address = link;
    const int pages = finding.Follows() ? finding.pages : 1;
    std::chrono::steady_clock::time_point lastRequest;
    // The finders read each page's body, decoded once into UTF-8.
    PageRequestRules bodyRules = rules;
    bodyRules.rawBody = true;
    for (int number = 1; number <= pages; ++number) {
        if (number > 1) PauseBeforeRequest(rules, lastRequest);
        lastRequest = std::chrono::steady_clock::now();
        FetchedPage page = FetchAlbumPage(address, cookies(address), exchange, bodyRules);
        // A page without text: no byte came before the first zero byte.
        const bool empty = page.body.empty() || page.body.front() == '\0';
        if (number == 1) walked.firstEmpty = empty;
        // Stopped, the walk ends silently: the run tells the interrupt itself.
        if (rules.stopped && rules.stopped()) {
            if (number == 1) walked.first = std::move(page);
            break;
        }
        const PageVerdict verdict = JudgePage(page.status, page.transfer, empty);
        if (number > 1 && verdict.fetched != PageFetched::Whole) {
            walked.laterPageProblem = true;
            const std::string shown = ShownAddress(platform::Cp936ToUtf8(address));
            if (verdict.fetched == PageFetched::No) {
                terminal.Problem("page " + std::to_string(number) + " '" + shown + "' of the album '" + shownLink +
                                 "': " + verdict.why + "; the pictures of the pages before it are saved");
                break;
            }
            terminal.Problem("page " + std::to_string(number) + " '" + shown + "' of the album '" + shownLink +
                             "' came incomplete: " + verdict.why + "; the pictures found in what came are saved");
        }
        if (number == 1 && verdict.fetched == PageFetched::No) {
            walked.first = std::move(page);
            break;
        }
        const PageText text = DecodePage(std::move(page.body), page.headers);
        if (number == 1 && finding.title) walked.firstTitle = AlbumTitleBase(text.text);
        PageFinds finds = FindOnPage(page, text, address, finding);
        for (const std::string& cut : finds.cuts) {
            walked.findingCut = true;
            const std::string named = number == 1 ? "page '" + shownLink + "'"
                                                  : "page " + std::to_string(number) + " '" +
                                                        ShownAddress(platform::Cp936ToUtf8(address)) +
                                                        "' of the album '" + shownLink + "'";
            terminal.Problem(named + ": " + cut);
        }
        if (!finding.markup && walked.addresses.Count() == 0) {
            walked.addresses = std::move(finds.addresses);
        } else {
            for (std::size_t k = 0; k < finds.addresses.Count(); ++k) {
                const std::string_view picture = finds.addresses.At(k);
                if (!finding.markup || seenPictures.emplace(picture).second) walked.addresses.Add(picture);
            }
        }
        if (!page.finalUrl.empty()) seenPages.insert(page.finalUrl);
        if (number == 1) walked.first = std::move(page);
        if (!finds.next || !seenPages.insert(*finds.next).second) break;
        if (number == pages) {
            terminal.Problem("album '" + shownLink + "': stopped after " + std::to_string(pages) +
                             " pages (--pages); the next page is not fetched");
            break;
        }
        address = *finds.next;
    }
    return walked;
}

}  // namespace ardelon
