// SPDX-License-Identifier: MIT
#include "cli/PageWalk.h"

#include <set>

#include "album/PageAddresses.h"
#include "album/PageMarkup.h"
#include "cli/PageVerdict.h"
#include "cli/ShownText.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// What one page gives: its pictures' addresses and the page after it.
struct PageFinds {
    std::vector<Text> addresses;
    std::optional<std::string> next;  // a request address
};

PageFinds FindOnPage(const FetchedPage& page, const Text& requested, const PageFinding& finding) {
    PageFinds finds;
    if (!finding.pattern && !finding.markup) {
        const AlbumPictures pictures(std::make_shared<const Text>(page.source));
        for (int i = 1; i <= pictures.Count(); ++i) finds.addresses.push_back(pictures.Address(i).value_or(Text()));
        if (!finding.Follows()) return finds;
    }
    const std::string utf8 = platform::Cp936ToUtf8(page.source);
    const PageMarkup markup = ReadPageMarkup(utf8);
    const std::optional<platform::Url> base =
        PageBase(platform::Cp936ToUtf8(page.finalUrl.empty() ? requested : page.finalUrl), markup.base);
    if (!base) return finds;
    if (finding.pattern) {
        for (const std::string& piece : finding.pattern->Pieces(utf8)) {
            if (std::optional<std::string> address = RequestAddress(*base, piece)) finds.addresses.push_back(*address);
        }
    } else if (finding.markup) {
        for (const std::vector<std::string>& choices : markup.pictures) {
            if (std::optional<std::string> address = FirstRequestAddress(*base, choices)) {
                finds.addresses.push_back(*address);
            }
        }
    }
    if (finding.nextAuto) finds.next = FirstRequestAddress(*base, markup.next);
    if (finding.nextPattern) finds.next = FirstRequestAddress(*base, finding.nextPattern->Pieces(utf8));
    return finds;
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
    for (int number = 1; number <= pages; ++number) {
        FetchedPage page = FetchAlbumPage(address, cookies(address), exchange, rules);
        // Stopped, the walk ends silently: the run tells the interrupt itself.
        if (rules.stopped && rules.stopped()) {
            if (number == 1) walked.first = std::move(page);
            break;
        }
        const PageVerdict verdict = JudgePage(page.status, page.transfer, page.source.empty());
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
        PageFinds finds = FindOnPage(page, address, finding);
        for (Text& picture : finds.addresses) {
            if (!finding.markup || seenPictures.insert(picture).second) walked.addresses.push_back(std::move(picture));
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
