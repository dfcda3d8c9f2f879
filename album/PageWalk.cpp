// SPDX-License-Identifier: MIT
#include "album/PageWalk.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "album/PageAddresses.h"
#include "album/PageMarkup.h"
#include "album/PageText.h"
#include "album/PageVerdict.h"
#include "album/PicturePattern.h"
#include "platform/html/PageTitle.h"

namespace ardelon {
namespace {

// What one page gives: its pictures' addresses and the page after it.
struct PageFinds {
    AddressList addresses;
    std::optional<std::string> next;  // a request address
    std::vector<FindingCut> cuts;     // why not all of them could be found
    bool stopped = false;             // an interrupt ended the finding
};

// The pictures of `page` (decoded as `text`), found the way `finding` asks.
// `stopped` ends the finding where it stands.
PageFinds FindOnPage(const FetchedPage& page, const PageText& text, const Text& requested, const PageFinding& finding,
                     const std::function<bool()>& stopped) {
    PageFinds finds;
    const std::string_view utf8 = text.text.bytes;
    const platform::WebEncoding queryEncoding = text.QueryEncoding();
    if (!finding.pattern && !finding.markup) {
        // Each address is taken from its match in place; most go out as written.
        const platform::PatternRunEnd end = Utf8PicturePattern().EachPiece(
            text.Subject(),
            [&finds, &queryEncoding](std::string_view piece) {
                if (WrittenAsIs(piece)) {
                    finds.addresses.Add(piece);
                } else {
                    finds.addresses.Add(WrittenAddress(piece, queryEncoding));
                }
            },
            stopped);
        if (end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
            return finds;
        }
        if (end != platform::PatternRunEnd::Whole)
            finds.cuts.push_back({.finder = PageFinder::PicturePattern, .patternEnd = end});
        if (!finding.Follows()) return finds;
    }
    const PageMarkup markup = ReadPageMarkup(utf8, stopped);
    if (markup.end == platform::HtmlReadEnd::Stopped) {
        finds.stopped = true;
        return finds;
    }
    // The markup counts where its pictures, its next page or its base is used.
    const bool markupUsed = finding.markup || finding.nextAuto || !markup.base;
    if (markup.end != platform::HtmlReadEnd::Whole && markupUsed)
        finds.cuts.push_back({.finder = PageFinder::Markup, .markupEnd = markup.end});
    const std::optional<platform::Url> base =
        PageBase(page.finalUrl.bytes.empty() ? requested : page.finalUrl.bytes, markup.base);
    if (!base) return finds;
    if (finding.pattern) {
        const platform::PatternRunEnd end = finding.pattern->EachPiece(
            text.Subject(),
            [&](std::string_view piece) {
                if (std::optional<std::string> address = RequestAddress(*base, piece, queryEncoding)) {
                    finds.addresses.Add(*address);
                }
            },
            stopped);
        if (end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
            return finds;
        }
        if (end != platform::PatternRunEnd::Whole)
            finds.cuts.push_back({.finder = PageFinder::UserPattern, .patternEnd = end});
    } else if (finding.markup) {
        for (const std::vector<std::string>& choices : markup.pictures) {
            if (std::optional<std::string> address = FirstRequestAddress(*base, choices, queryEncoding)) {
                finds.addresses.Add(*address);
            }
        }
    }
    if (finding.nextAuto) finds.next = FirstRequestAddress(*base, markup.next, queryEncoding);
    if (finding.nextPattern) {
        const platform::PatternPieces run = finding.nextPattern->Pieces(text.Subject(), stopped);
        finds.next = FirstRequestAddress(*base, run.pieces, queryEncoding);
        if (run.end == platform::PatternRunEnd::Stopped) {
            finds.stopped = true;
        } else if (run.end != platform::PatternRunEnd::Whole && !finds.next) {
            // The first match that gives an address is the next page; only
            // a run that ended before any did leaves it unknown.
            finds.cuts.push_back({.finder = PageFinder::NextPattern, .patternEnd = run.end});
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

WalkedAlbum WalkAlbum(const WireAddress& link, const PageFinding& finding,
                      const std::function<std::optional<Text>(const WireAddress& address)>& cookies,
                      const platform::ExchangeObserver* exchange, const PageRequestRules& rules,
                      const PageProblemSink& told) {
    WalkedAlbum walked;
    std::set<Text> seenPages = {link.bytes};
    std::set<Text> seenPictures;  // --pictures: each address once, over all pages
    Text address = link.bytes;
    const int pages = finding.Follows() ? finding.pages : 1;
    std::chrono::steady_clock::time_point lastRequest;
    for (int number = 1; number <= pages; ++number) {
        if (number > 1) PauseBeforeRequest(rules, lastRequest);
        lastRequest = std::chrono::steady_clock::now();
        FetchedPage page = FetchAlbumPage({address}, cookies({address}), exchange, rules);
        // Stopped, the walk ends silently: the run tells the interrupt itself.
        if (rules.stopped && rules.stopped()) {
            if (number == 1) walked.first = std::move(page);
            break;
        }
        const PageVerdict verdict = JudgePage(page.status, page.transfer, !page.textCame);
        if (number > 1 && verdict.fetched != PageFetched::Whole) {
            walked.laterPageProblem = true;
            const bool came = verdict.fetched != PageFetched::No;
            told({.kind = came ? PageProblem::Kind::CamePartly : PageProblem::Kind::NotCame,
                  .page = number,
                  .address = {address},
                  .verdict = verdict});
            if (!came) break;
        }
        if (number == 1 && verdict.fetched == PageFetched::No) {
            walked.first = std::move(page);
            break;
        }
        // Decoded once; the finders all read the UTF-8 text.
        const PageText text = DecodePage(std::move(page.body), page.headers);
        Text().swap(page.body);
        if (number == 1 && finding.title) walked.firstTitle = platform::PageTitle(text.text.bytes).value_or("");
        PageFinds finds = FindOnPage(page, text, address, finding, rules.stopped);
        for (const FindingCut& cut : finds.cuts) {
            walked.findingCut = true;
            told({.kind = PageProblem::Kind::FindingCut, .page = number, .address = {address}, .cut = cut});
        }
        if (!finding.markup && walked.addresses.Count() == 0) {
            walked.addresses = std::move(finds.addresses);
        } else {
            for (std::size_t k = 0; k < finds.addresses.Count(); ++k) {
                const std::string_view picture = finds.addresses.At(k);
                if (!finding.markup || seenPictures.emplace(picture).second) walked.addresses.Add(picture);
            }
        }
        if (!page.finalUrl.bytes.empty()) seenPages.insert(page.finalUrl.bytes);
        if (number == 1) walked.first = std::move(page);
        if (!finds.next || !seenPages.insert(*finds.next).second) break;
        if (number == pages) {
            told({.kind = PageProblem::Kind::PageLimit, .page = number, .address = {address}});
            break;
        }
        address = *finds.next;
    }
    return walked;
}

}  // namespace ardelon
