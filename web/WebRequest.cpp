// SPDX-License-Identifier: MIT
#include "web/WebRequest.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

#include "common/TextOps.h"
#include "match/PatternMatcher.h"
#include "platform/http/HttpRequest.h"
#include "platform/runtime/PendingEvents.h"
#include "platform/text/CharsetDecoder.h"
#include "platform/text/CodePage.h"
#include "platform/text/WideBytes.h"
#include "web/ResponseHeaders.h"

namespace ardelon {

using platform::TextToWide;
using platform::WideToText;
namespace {

// The numbered failure texts, and whether the window gets to handle its
// pending events on the way out.
struct FailureRow {
    int number;
    std::string_view utf8;
    bool processEvents;
};
constexpr FailureRow kFailures[] = {
    {700, "700 当前系统不支持WinHttp服务!", false},
    {701, "701 解析URL地址失败!", true},
    {702, "702 创建WinHttp会话失败!", true},
    {703, "703 创建WinHttp连接失败!", true},
    {704, "704 创建WinHttp请求失败!", true},
    {705, "705 设置超时时间失败!", true},
    {706, "706 设置服务器凭证失败!", false},
    {707, "707 设置代理凭证失败!", false},
    {708, "708 禁止自动设置Cookies失败!", false},
    {709, "709 重定向设置失败!", false},
    {710, "710 设置协议头失败!", true},
    {711, "711 发送请求失败!", true},
    {712, "712 服务器未响应!", true},
    {713, "713 读取数据失败!", true},
};

const FailureRow& Failure(int number) {
    for (const FailureRow& row : kFailures) {
        if (row.number == number) return row;
    }
    return kFailures[0];
}

// Default request headers, appended in this order when a search of the block
// as it stands (the lines appended before included) does not find the search
// text anywhere in it.
struct DefaultHeader {
    std::string_view search;
    bool ignoreCase;
    std::string_view line;
};
constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ", true, "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"},
    {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*\r\n"},
    {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312\r\n"},
    {"Accept-Language: ", true, "Accept-Language: zh-cn\r\n"},
    {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded\r\n"},
    {"Cache-Control: ", true, "Cache-Control: no-cache\r\n"},
};

constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int kCharsetWindow = 1024;
constexpr int kDefaultTimeoutMs = 30000;

const char* VerbFor(int method) {
    switch (method) {
        case 1:
            return "POST";
        case 2:
            return "HEAD";
        case 3:
            return "PUT";
        default:
            return "GET";
    }
}

Text HeaderBlock(const Text& extraHeaders, const Text& cookies) {
    Text block;
    if (!extraHeaders.empty()) block = extraHeaders + "\r\n";
    for (const DefaultHeader& header : kDefaultHeaders) {
        if (FindText(block, header.search, 1, header.ignoreCase) == -1) block += header.line;
    }
    if (!cookies.empty() && FindText(block, "Cookie: ", 1, true) == -1) block += "Cookie: " + cookies + "\r\n";
    return block;
}

// A UTF-16 byte set of `first` then `second` units, with a terminator.
ByteSet Joined(const ByteSet& first, const ByteSet& second) {
    ByteSet joined(first);
    joined.insert(joined.end(), second.begin(), second.end());
    joined.insert(joined.end(), {0, 0});
    return joined;
}

}  // namespace

Text WebRequest(const Text& url, const WebRequestOptions& options) {
    // Omitted out and in/out arguments are written to these instead.
    Text scratchNewCookies;
    Text scratchResponseHeaders;
    Text scratchLocation;
    Text scratchStatusText;
    ByteSet scratchResponseBody;
    Text& newCookies = options.newCookies ? *options.newCookies : scratchNewCookies;
    Text& responseHeaders = options.responseHeaders ? *options.responseHeaders : scratchResponseHeaders;
    Text& location = options.location ? *options.location : scratchLocation;
    Text& statusText = options.statusText ? *options.statusText : scratchStatusText;
    ByteSet& responseBody = options.responseBody ? *options.responseBody : scratchResponseBody;
    if (options.finalUrl) options.finalUrl->clear();
    const bool cookiesSupplied = options.cookies != nullptr;
    const Text cookies = cookiesSupplied ? *options.cookies : Text();

    // The matcher and the request release themselves on every way out, the
    // request (with its connection and session) first.
    PatternMatcher matcher;
    platform::HttpRequest http;

    auto leave = [&](Text result, bool processEvents) {
        if (options.transfer) *options.transfer = http.Report();
        if (processEvents) platform::ProcessPendingEvents();
        return result;
    };
    auto fail = [&](int number) {
        const FailureRow& failure = Failure(number);
        statusText = platform::Gbk(failure.utf8);
        return leave(Text(), failure.processEvents);
    };

    if (!platform::HttpPlatformAvailable()) return fail(700);

    platform::CrackedUrl parts;
    if (!platform::CrackUrl(TextToWide(url), parts)) return fail(701);
    const Text host = WideToText(parts.host);
    // An empty path sends "/" and leaves the query out.
    const ByteSet object = parts.path.empty() ? TextToWide("/") : Joined(parts.path, parts.extraInfo);

    const Text proxy = options.proxy.value_or(Text());
    Text proxyString;
    if (!proxy.empty()) proxyString = parts.secure ? proxy : "http=" + proxy;

    if (!http.OpenSession(TextToWide(proxyString))) return fail(702);
    if (options.share && !http.UseShare(options.share)) return fail(702);
    if (options.loop && !http.UseLoop(options.loop)) return fail(702);
    if (!http.Connect(TextToWide(host), parts.port)) return fail(703);
    if (!http.OpenRequest(TextToWide(VerbFor(options.method.value_or(0))), object, parts.secure)) {
        return fail(704);
    }

    const int seconds = options.timeoutSeconds.value_or(0);
    const long long milliseconds = seconds > 0 ? static_cast<long long>(seconds) * 1000 : kDefaultTimeoutMs;
    if (!http.SetTimeouts(static_cast<int>(milliseconds < INT_MAX ? milliseconds : INT_MAX))) return fail(705);
    if (options.timeLimit &&
        !http.SetTimeLimit(static_cast<int>(std::min<long long>(options.timeLimit->count(), INT_MAX)))) {
        return fail(705);
    }
    if (options.connectTimeout &&
        !http.SetConnectTimeout(static_cast<int>(std::min<long long>(options.connectTimeout->count(), INT_MAX)))) {
        return fail(705);
    }
    if (options.bytesPerSecond > 0 && !http.SetReceiveRate(options.bytesPerSecond)) return fail(705);
    if (options.environmentProxy && proxy.empty() && !http.UseEnvironmentProxy()) return fail(704);
    if (options.stopped) http.SetStopCheck(options.stopped);
    if (options.http2 && !http.OfferHttp2()) return fail(704);
    if (!options.caFile.empty() && !http.SetCaFile(options.caFile)) return fail(704);

    const Text user = options.user.value_or(Text());
    const Text password = options.password.value_or(Text());
    if (!user.empty() && !password.empty() &&
        !http.SetCredentials(platform::CredentialTarget::Server, TextToWide(user), TextToWide(password))) {
        return fail(706);
    }
    const Text proxyUser = options.proxyUser.value_or(Text());
    const Text proxyPassword = options.proxyPassword.value_or(Text());
    if (!proxyUser.empty() && !proxyPassword.empty() &&
        !http.SetCredentials(platform::CredentialTarget::Proxy, TextToWide(proxyUser), TextToWide(proxyPassword))) {
        return fail(707);
    }

    // The routine sends and merges cookies itself, so the client's own cookie
    // handling stays off whether or not `cookies` was supplied.
    if (!http.DisableFeature(platform::HttpFeature::Cookies)) return fail(708);
    if (options.noRedirect.value_or(false) && !http.DisableFeature(platform::HttpFeature::Redirects)) {
        return fail(709);
    }

    const ByteSet block = TextToWide(HeaderBlock(options.extraHeaders.value_or(Text()), cookies));
    const std::size_t blockUnits = block.size() >= 2 ? block.size() / 2 - 1 : 0;
    if (!http.AddRequestHeaders(block, blockUnits)) return fail(710);

    if (options.exchange) http.SetExchangeObserver(*options.exchange);
    if (!http.SendRequest(TextToBytes(options.postData.value_or(Text())))) return fail(711);
    if (!http.ReceiveResponse()) return fail(712);

    // The body, chunk by chunk, read straight into place; a failed read keeps
    // what came before it. Held as text bytes, so that a page that needs no
    // re-decoding becomes the result without a copy.
    Text body;
    // Room for the announced length at once, never more than the request
    // takes; more only as bytes arrive, so a false length cannot claim memory
    // that no bytes fill.
    std::uint64_t announced = 0;
    if (http.QueryContentLength(announced)) body.reserve(std::min<std::uint64_t>(announced, platform::kPageBytesCap));
    for (;;) {
        std::size_t available = 0;
        if (!http.QueryDataAvailable(available) || available < 1) break;
        const std::size_t had = body.size();
        body.resize(had + available);
        std::size_t read = 0;
        auto* into = reinterpret_cast<unsigned char*>(body.data()) + had;
        const bool readOk = http.ReadData(into, available, read);
        body.resize(had + (readOk ? read : 0));
        if (!readOk) {
            statusText = platform::Gbk(Failure(713).utf8);
            break;
        }
    }

    ByteSet rawHeaders;
    if (!http.QueryRawHeaders(rawHeaders)) return leave(Text(), true);
    if (options.finalUrl) {
        std::string finalUrl;
        if (http.QueryFinalUrl(finalUrl)) *options.finalUrl = finalUrl;
    }
    ProcessResponseHeaders(rawHeaders, {responseHeaders, statusText, newCookies, location, options.cookies},
                           platform::ProcessPendingEvents);

    if (options.rawBody) {
        *options.rawBody = std::move(body);
        return leave(Text(), true);
    }
    // A copy only for a caller who asked for the body: a page may be megabytes.
    if (options.responseBody) responseBody.assign(body.begin(), body.end());
    // The page is the body read as text, up to its first zero byte.
    const std::size_t textLength = std::min(body.find('\0'), body.size());

    // A page that declares its character set early on is re-decoded from it,
    // unless it names code page 936 itself; an unknown set leaves it as it is.
    bool decoded = false;
    const std::string_view text = std::string_view(body).substr(0, textLength);
    if (matcher.Create(Text(kCharsetPattern), LeftText(text, kCharsetWindow))) {
        const Text charset = matcher.SubMatchText(1, 1);
        if (!charset.empty() && charset != "gbk" && charset != "gb2312") {
            decoded = platform::DecodeToCp936InPlace(body, charset);  // the whole body, zero bytes and all
        }
        // The window's turn once the character-set step is over...
        platform::ProcessPendingEvents();
    }
    // ...and the one every page gets as the request winds up, so a page that
    // declares its set gives the window two turns in a row: one per step.
    platform::ProcessPendingEvents();

    if (!decoded) body.resize(textLength);
    return leave(std::move(body), true);
}

}  // namespace ardelon
