// SPDX-License-Identifier: MIT
#include "cli/RequestRules.h"

#include <algorithm>
#include <string_view>

#include "platform/http/HeaderText.h"
#include "platform/http/ProxyList.h"
#include "platform/http/RequestHeaders.h"
#include "platform/http/TransferLoop.h"
#include "platform/http/TransferShare.h"
#include "platform/text/CodePage.h"

namespace ardelon {
namespace {

// The names of the page request's default lines, as it writes them.
constexpr std::string_view kPageDefaultNames[] = {"User-Agent",   "Accept",        "Accept-Encoding", "Accept-Language",
                                                  "Content-Type", "Cache-Control", "Cookie"};

// Adds `line`, replacing a line of the same name.
void Put(std::vector<platform::HeaderLine>& lines, platform::HeaderLine line) {
    std::erase_if(lines, [&line](const platform::HeaderLine& earlier) {
        return platform::EqualsIgnoringCase(earlier.name, line.name);
    });
    lines.push_back(std::move(line));
}

std::vector<platform::HeaderLine> HeaderLines(const Arguments& args) {
    std::vector<platform::HeaderLine> lines;
    if (args.userAgent) Put(lines, {"User-Agent", *args.userAgent});
    if (args.referer && *args.referer != kRefererPage) Put(lines, {"Referer", *args.referer});
    for (const std::string& text : args.headers) {
        platform::HeaderLine line;
        if (platform::ParseHeaderLine(text, line)) Put(lines, std::move(line));
    }
    return lines;
}

std::chrono::milliseconds Bound(const std::optional<std::chrono::milliseconds>& given,
                                std::chrono::milliseconds byDefault) {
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

std::optional<Text> PageHeaderBlock(const std::vector<std::string>& lines) {
    Text block;
    for (const std::string& text : lines) {
        platform::HeaderLine line;
        if (!platform::ParseHeaderLine(text, line)) continue;
        for (std::string_view name : kPageDefaultNames) {
            if (platform::EqualsIgnoringCase(line.name, name)) line.name = std::string(name);
        }
        const std::string utf8 = line.name + ": " + line.value;
        const Text gbk = platform::Utf8ToCp936(utf8);
        if (platform::Cp936ToUtf8(gbk) != utf8) return std::nullopt;
        if (!block.empty()) block += "\r\n";
        block += gbk;
    }
    return block;
}

bool ApplyRequestOptions(const Arguments& args, AlbumRunSettings& settings, std::string& error) {
    const std::vector<std::string> lines = RequestHeaderLines(args);
    const std::optional<Text> block = PageHeaderBlock(lines);
    if (!block) {
        error = "a header line holds characters that GBK cannot represent";
        return false;
    }
    settings.page.extraHeaders = *block;
    settings.reader.headers = lines;
    // The pictures over HTTP/1.1 and kept connections, and over HTTP/2 where
    // a TLS server offers it.
    settings.reader.http11 = true;
    settings.refererIsPage = args.referer == kRefererPage;

    if (args.proxy) {
        // Named here (or none, with --no-proxy): it serves the page and the
        // pictures alike, whatever the environment names.
        settings.page.proxy = *args.proxy;
        settings.reader.proxy = args.proxy->empty() ? "" : platform::ProxyFor(*args.proxy, false);
    }
    // Otherwise libcurl reads the environment's proxy for both.
    settings.page.environmentProxy = !args.proxy;

    settings.reader.stallTimeout = Bound(args.timeout, kDefaultStallTimeout);
    settings.reader.connectTimeout = Bound(args.connectTimeout, kDefaultConnectTimeout);
    // The page's one bound for every phase stays its own unless --timeout
    // names one; "none" it cannot be, so 0 leaves it too.
    if (args.timeout && args.timeout->count() > 0) {
        const long long seconds = std::max<long long>(1, (args.timeout->count() + 999) / 1000);
        settings.page.timeoutSeconds = static_cast<int>(std::min<long long>(seconds, 366LL * 24 * 3600));
    }
    // Curl's --max-time: each request as a whole, pictures included; the page
    // has a bound of its own unless told, so that a dripping page ends.
    settings.page.timeLimit = Bound(args.maxTime, kDefaultPageTimeLimit);
    settings.reader.timeLimit = Bound(args.maxTime, std::chrono::milliseconds(0));
    // Connecting, the pace and the pauses go for the page as for the pictures.
    if (args.connectTimeout) settings.page.connectTimeout = *args.connectTimeout;
    settings.page.bytesPerSecond = args.limitRate;
    settings.page.startGap = args.wait;
    settings.page.randomGap = args.randomWait;
    settings.reader.bytesPerSecond = args.limitRate;
    settings.reader.startGap = args.wait;
    settings.reader.randomGap = args.randomWait;
    if (args.caFile) {
        settings.page.caFile = *args.caFile;
        settings.reader.caFile = *args.caFile;
    }
    // The page as the pictures go, over HTTP/2 where a TLS server offers it,
    // its bytes handed on undecoded: the walk decodes each page once.
    settings.page.http2 = true;
    settings.page.bytesOnly = true;
    // The page and the pictures after it, all on the run's one thread, over
    // the same connections and caches.
    const auto share = std::make_shared<const platform::TransferShare>();
    settings.page.share = share;
    settings.reader.share = share;
    // Through one multi handle, so that HTTP/2 carries the page's and the
    // pictures' streams side by side on one connection.
    const auto loop = std::make_shared<platform::TransferLoop>();
    settings.page.loop = loop;
    settings.reader.loop = loop;
    return true;
}

}  // namespace ardelon
