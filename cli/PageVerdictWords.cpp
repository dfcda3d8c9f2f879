// SPDX-License-Identifier: MIT
#include "cli/PageVerdictWords.h"

#include <string_view>
#include <utility>
#include <vector>

#include "cli/ShownText.h"

namespace ardelon {
namespace {

// The status of the page request for the user: a numbered failure of the
// request (700 to 713) is led by what it means in words, its code and text
// kept after them; an HTTP status stays as it came.
std::string StatusInWords(const Text& status) {
    // The rows are searched by code, so their order does not matter. The codes lie above the HTTP
    // status classes, which end at 599, so no ordinary HTTP status matches a row.
    static constexpr std::pair<int, std::string_view> kWords[] = {
        {700, "the system offers no HTTP service"},
        {701, "the address cannot be read"},
        {702, "no HTTP session could be opened"},
        {703, "no connection could be set up"},
        {704, "no request could be made"},
        {705, "the time-outs could not be set"},
        {706, "the server's credentials could not be set"},
        {707, "the proxy's credentials could not be set"},
        {708, "cookies could not be turned off"},
        {709, "redirects could not be set up"},
        {710, "the request's header lines could not be set"},
        {711, "the request could not be sent"},
        {712, "the server did not answer"},
        {713, "the answer could not be read"},
    };
    const int number = StatusNumber(status);
    for (const auto& [code, words] : kWords) {
        // A status numbered 712 gives "the server did not answer (STATUS)", with its own text
        // escaped in the brackets; 404 matches no row and falls through to the return below.
        if (code == number) return std::string(words) + " (" + ShownProgramText(status) + ")";
    }
    return ShownProgramText(status);
}

// Why a transfer did not end whole, for the user.
std::string TransferProblem(const platform::TransferReport& transfer) {
    using platform::TransferEnd;
    std::string why;
    // Without a default, a compiler that checks switches over enums can point out an end added
    // without words; such an end would leave `why` empty.
    switch (transfer.end) {
        case TransferEnd::Whole:
            break;
        case TransferEnd::RedirectLoop:
            why = "more redirects than are followed";
            break;
        case TransferEnd::RedirectRefused:
            why = "redirected to an address that is not fetched (only http and https are)";
            break;
        case TransferEnd::BrokenBeforeBody:
            why = "the transfer broke before any of the page came";
            break;
        case TransferEnd::Cut:
            why = "the page ended before the length it announced";
            break;
        case TransferEnd::Stalled:
            why = "nothing more of the page came within the time-out";
            break;
        case TransferEnd::BrokenChunking:
            why = "the page's chunked transfer was malformed";
            break;
        case TransferEnd::TooLarge:
            why = "the page passed the size cap";
            break;
        case TransferEnd::CodingRefused:
            why = "the page came in a transfer coding that is not read";
            break;
        case TransferEnd::HeadersTooLarge:
            why = "the header or trailer lines passed their size cap";
            break;
        case TransferEnd::TimeLimit:
            why = "the page took longer than --max-time allows";
            break;
        case TransferEnd::Stopped:
            why = "the request was stopped";
            break;
    }
    // The detail is escaped here because the words above are fixed text and it is not. Cut with
    // the detail "x" gives "the page ended before the length it announced (x)".
    if (!transfer.detail.empty()) why += " (" + ShownText(transfer.detail) + ")";
    return why;
}

}  // namespace

// Turns a verdict into one line: a partly fetched page is explained by its transfer alone, a whole
// one gives nothing, and one that did not come is explained by its status and its transfer
// together.
std::string VerdictWords(const PageVerdict& verdict) {
    if (verdict.fetched == PageFetched::Partly) return TransferProblem(verdict.transfer);
    if (verdict.fetched == PageFetched::Whole) return std::string();
    std::vector<std::string> parts;
    // The status comes first and the transfer's problem second; either may be missing.
    if (!verdict.status.empty()) parts.push_back(StatusInWords(verdict.status));
    // A transfer that ended Whole has no words of its own, and adding it would leave an empty part
    // after the separator.
    if (verdict.transfer.end != platform::TransferEnd::Whole) parts.push_back(TransferProblem(verdict.transfer));
    // Keeps the result from being empty for a page that did not come, so a caller can put it after
    // a colon.
    if (parts.empty()) parts.push_back("no response");
    std::string why;
    // The separator goes before each part but the first, so two parts read "STATUS; TRANSFER" and
    // a single part stands alone.
    for (size_t k = 0; k < parts.size(); ++k) why += (k == 0 ? "" : "; ") + parts[k];
    return why;
}

}  // namespace ardelon
