// SPDX-License-Identifier: MIT
#include "album/AlbumPage.h"

#include <string_view>

#include "album/PageHeaders.h"
#include "web/WebRequest.h"

namespace ardelon {
namespace {

// The status text of a response's first line: what follows the protocol's
// name, "200 OK" of "HTTP/1.1 200 OK", "200" of HTTP/2's "HTTP/2 200".
Text StatusOfLine(const Text& headers) {
    const std::string_view line = std::string_view(headers).substr(0, headers.find("\r\n"));
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return Text();
    std::string_view status = line.substr(space + 1);
    while (!status.empty() && status.back() == ' ') status.remove_suffix(1);
    return Text(status);
}

}  // namespace

FetchedPage FetchAlbumPage(const WireAddress& link, const std::optional<Text>& cookies,
                           const platform::ExchangeObserver* exchange, const PageRequestRules& rules) {
    FetchedPage fetched;
    // Refused before any folder is made; a line that cannot go out as it
    // was given sends no request at all.
    const std::optional<Text> headers = PageHeaderBlock(rules.headers);
    if (!headers) {
        fetched.transfer = {platform::TransferEnd::BrokenBeforeBody,
                            "a header line holds characters that GBK cannot represent"};
        return fetched;
    }
    WebRequestOptions options;
    options.exchange = exchange;
    if (!headers->empty()) options.extraHeaders = *headers;
    if (rules.proxy && !rules.proxy->empty()) options.proxy = Text(*rules.proxy);
    options.environmentProxy = !rules.proxy;
    options.timeoutSeconds = rules.timeoutSeconds;
    if (rules.timeLimit.count() > 0) options.timeLimit = rules.timeLimit;
    options.stopped = rules.stopped;
    options.connectTimeout = rules.connectTimeout;
    options.bytesPerSecond = rules.bytesPerSecond;
    options.share = rules.share;
    options.loop = rules.loop;
    options.http2 = rules.http11;
    options.caFile = rules.caFile;
    options.statusText = &fetched.status;
    options.transfer = &fetched.transfer;
    options.finalUrl = &fetched.finalUrl.bytes;
    if (rules.bytesOnly) options.rawBody = &fetched.body;
    options.responseHeaders = &fetched.headers;
    // In and out: the request adds what the response sets; only the page
    // request's own use of them is wanted here.
    Text sent = cookies.value_or(Text());
    if (cookies) options.cookies = &sent;
    // The request takes program text (GBK), whose ASCII is the address's own bytes.
    fetched.source = WebRequest(link.bytes, options);
    fetched.textCame =
        rules.bytesOnly ? !fetched.body.empty() && fetched.body.front() != '\0' : !fetched.source.empty();
    if (rules.bytesOnly && !fetched.headers.empty()) fetched.status = StatusOfLine(fetched.headers);
    return fetched;
}

AlbumPictures::AlbumPictures(AddressList addresses) : listed_(std::move(addresses)) { listed_.Fit(); }

AlbumPictures::~AlbumPictures() = default;

int AlbumPictures::Count() const { return static_cast<int>(listed_.Count()); }

std::optional<WireAddress> AlbumPictures::Address(int index) const {
    const std::optional<std::string_view> listed = Listed(index);
    if (!listed) return std::nullopt;
    return WireAddress{std::string(*listed)};
}

std::optional<std::string_view> AlbumPictures::Listed(int index) const {
    if (index < 1 || index > static_cast<int>(listed_.Count())) return std::nullopt;
    return listed_.At(static_cast<std::size_t>(index - 1));
}

}  // namespace ardelon
