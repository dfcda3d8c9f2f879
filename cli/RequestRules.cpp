// SPDX-License-Identifier: MIT
#include "cli/RequestRules.h"

#include <algorithm>
#include <string_view>

#include "platform/http/HeaderText.h"
#include "platform/http/RequestHeaders.h"
#include "platform/http/TransferLoop.h"
#include "platform/http/TransferShare.h"

namespace ardelon {
namespace {

// Adds `line`, replacing a line of the same name.
void Put(std::vector<platform::HeaderLine>& lines, platform::HeaderLine line) {
    // The earlier line is removed and the new one goes to the end, so a replacement also changes
    // the order: User-Agent, Referer and then "user-agent: x" leave Referer, user-agent.
    std::erase_if(lines, [&line](const platform::HeaderLine& earlier) {
        return platform::EqualsIgnoringCase(earlier.name, line.name);
    });
    lines.push_back(std::move(line));
}

// The order of the Put calls is the precedence: -H lines come last and so override -U and
// --referer. A -H text that does not parse is skipped.
std::vector<platform::HeaderLine> HeaderLines(const Arguments& args) {
    std::vector<platform::HeaderLine> lines;
    if (args.userAgent) Put(lines, {"User-Agent", *args.userAgent});
    // The value kRefererPage is a request for a mode, not an address to send; ApplyRequestOptions
    // passes it on as `refererIsPage`.
    if (args.referer && *args.referer != kRefererPage) Put(lines, {"Referer", *args.referer});
    for (const std::string& text : args.headers) {
        platform::HeaderLine line;
        if (platform::ParseHeaderLine(text, line)) Put(lines, std::move(line));
    }
    return lines;
}

std::chrono::milliseconds Bound(const std::optional<std::chrono::milliseconds>& given,
                                std::chrono::milliseconds byDefault) {
    // Only an absent value takes the default; a given 0 is passed on as 0.
    return given.value_or(byDefault);
}

}  // namespace

std::vector<std::string> RequestHeaderLines(const Arguments& args) {
    std::vector<std::string> texts;
    for (const platform::HeaderLine& line : HeaderLines(args)) {
        texts.push_back(line.value.empty() ? line.name + ":" : line.name + ": " + line.value);
    }
    return texts;
}

bool ApplyRequestOptions(const Arguments& args, AlbumRunSettings& settings, std::string& error) {
    AlbumRequests& requests = settings.requests;
    platform::TransferSettings& both = requests.transfers;
    both.headers = RequestHeaderLines(args);
    // Refused here, before any folder is made, rather than at the page.
    if (!PageHeaderBlock(both.headers)) {
        error = "a header line holds characters that GBK cannot represent";
        return false;
    }
    settings.refererIsPage = args.referer == kRefererPage;
    // Named here (or none, with --no-proxy), the proxy serves the page and
    // the pictures alike, whatever the environment names; otherwise libcurl
    // reads the environment's for both.
    both.proxy = args.proxy;
    // HTTP/1.1 and kept connections, and HTTP/2 where a TLS server offers it,
    // for the page as for the pictures.
    both.http11 = true;
    // Connecting, the pace and the pauses go for the page as for the
    // pictures. Untold, the page connects within its bound for each phase.
    both.connectTimeout = args.connectTimeout;
    requests.pictureConnectTimeout = kDefaultConnectTimeout;
    both.bytesPerSecond = args.limitRate;
    both.startGap = args.wait;
    both.randomGap = args.randomWait;
    if (args.caFile) both.caFile = *args.caFile;
    // The page and the pictures after it, all on the run's one thread,
    // through one multi handle (so that HTTP/2 carries their streams side by
    // side on one connection) and the same caches.
    both.share = std::make_shared<const platform::TransferShare>();
    both.loop = std::make_shared<platform::TransferLoop>();

    requests.pictureStallTimeout = Bound(args.timeout, kDefaultStallTimeout);
    // The page's one bound for every phase stays its own unless --timeout
    // names one; "none" it cannot be, so 0 leaves it too.
    if (args.timeout && args.timeout->count() > 0) {
        const long long seconds = std::max<long long>(1, (args.timeout->count() + 999) / 1000);
        requests.pageTimeoutSeconds = static_cast<int>(std::min<long long>(seconds, 366LL * 24 * 3600));
    }
    // Curl's --max-time: each request as a whole, pictures included; the page
    // has a bound of its own unless told, so that a dripping page ends.
    requests.pageTimeLimit = Bound(args.maxTime, kDefaultPageTimeLimit);
    requests.pictureTimeLimit = Bound(args.maxTime, std::chrono::milliseconds(0));
    return true;
}

}  // namespace ardelon
