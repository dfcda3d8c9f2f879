// SPDX-License-Identifier: MIT
#include "cli/PageProblemWords.h"

#include <string_view>

#include "cli/PageVerdictWords.h"
#include "cli/ShownText.h"

namespace ardelon {
namespace {

// Why the reading of a page's markup ended before its end, for the user.
std::string MarkupCut(platform::HtmlReadEnd end) {
    // Only TooDeep has words of its own; any other value, Whole and Stopped included, gets the
    // message about work, so call this only for a reading that was cut.
    if (end == platform::HtmlReadEnd::TooDeep) {
        return "its markup nests more than " + std::to_string(platform::kMostOpenElements) +
               " elements deep; only the markup before that point is read";
    }
    return "its markup takes the HTML parser more work than a page of its size may; only the markup before that "
           "point is read";
}

// Why a run of `pattern` (named for the user) ended before the end of a page.
std::string PatternCut(std::string_view pattern, platform::PatternRunEnd end) {
    // OutOfMemory alone reads as "memory"; every other end reads as "steps".
    const char* bound = end == platform::PatternRunEnd::OutOfMemory ? "memory" : "steps";
    return std::string(pattern) + " needs more " + bound +
           " than a page of its size may; only the matches before that point are found";
}

// The finder decides which end is read: patternEnd for the three patterns, markupEnd for the
// markup.
std::string CutWords(const FindingCut& cut) {
    switch (cut.finder) {
        case PageFinder::PicturePattern:
            return PatternCut("the picture pattern", cut.patternEnd);
        case PageFinder::UserPattern:
            return PatternCut("the pattern of --pattern", cut.patternEnd);
        case PageFinder::NextPattern:
            return PatternCut("the pattern of --next", cut.patternEnd);
        case PageFinder::Markup:
            break;
    }
    return MarkupCut(cut.markupEnd);
}

}  // namespace

// Builds one message from the page's name and what befell it. `shownLink` goes in as it is, so it
// must come already escaped, while the address of a later page is escaped here.
std::string PageProblemWords(const PageProblem& problem, const std::string& shownLink, bool addressesOnly) {
    using Kind = PageProblem::Kind;
    // Page 1 is named by the album's link alone; page 3 becomes "page 3 'ADDRESS' of the album
    // 'LINK'".
    const std::string page = problem.page == 1
                                 ? "page '" + shownLink + "'"
                                 : "page " + std::to_string(problem.page) + " '" + ShownAddress(problem.address.bytes) +
                                       "' of the album '" + shownLink + "'";
    switch (problem.kind) {
        case Kind::NotCame:
            // Page 1 has no pages before it, so the note about their saved pictures is left out
            // there.
            return page + ": " + VerdictWords(problem.verdict) +
                   (problem.page == 1 ? "" : "; the pictures of the pages before it are saved");
        case Kind::CamePartly:
            return page + " came incomplete: " + VerdictWords(problem.verdict) +
                   (problem.page == 1 && addressesOnly ? "; the addresses found in what came are printed"
                                                       : "; the pictures found in what came are saved");
        case Kind::FindingCut:
            return page + ": " + CutWords(problem.cut);
        case Kind::PageLimit:
            // This concerns the album and not one page, so `page` goes unused and problem.page
            // serves as a count: 5 gives "stopped after 5 pages".
            break;
    }
    return "album '" + shownLink + "': stopped after " + std::to_string(problem.page) +
           " pages (--pages); the next page is not fetched";
}

}  // namespace ardelon
