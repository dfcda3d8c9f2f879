// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "album/AddressList.h"
#include "common/Types.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/TransferSettings.h"

namespace ardelon {

// An album page as it came: its text, the request's status text ("200 OK",
// "404 Not Found" or a numbered error text) and how its transfer ended.
struct FetchedPage {
    Text source;  // GBK; empty when no page came, and with PageRequestRules::bytesOnly
    Text status;
    platform::TransferReport transfer;
    WireAddress finalUrl;   // the address of the final response; empty when none came
    Text body;              // with PageRequestRules::bytesOnly: the body as it came, undecoded
    Text headers;           // the final response's status line and header lines, joined by CR LF
    bool textCame = false;  // some of the page came before its first zero byte: its text is not empty
};

// What a page request sends beyond its defaults (ardelon-get's request
// options): what the pictures' requests take too, and the page's own. With
// no proxy named the environment's serves it, and its header lines are sent
// in GBK (PageHeaderBlock).
struct PageRequestRules : platform::TransferSettings {
    std::optional<int> timeoutSeconds;       // each phase; nothing: the request's own
    std::chrono::milliseconds timeLimit{0};  // the whole request; zero: none
    std::function<bool()> stopped;           // true ends the request at once; unset: never
    // The body alone, as it came, for the caller to decode once: `source`
    // stays empty, and the status text is read from the status line
    // whatever its protocol's name ("HTTP/2 200" gives "200").
    bool bytesOnly = false;
};

// Fetches the album page at `link` with the program's page request and its
// defaults; with `cookies` (a cookie list, GBK) the request supplies them.
// `exchange`, when given, is told of the request and status lines.
FetchedPage FetchAlbumPage(const WireAddress& link, const std::optional<Text>& cookies = std::nullopt,
                           const platform::ExchangeObserver* exchange = nullptr, const PageRequestRules& rules = {});

// The pictures of an album's pages: the addresses found on them, in order.
class AlbumPictures {
public:
    explicit AlbumPictures(AddressList addresses);
    ~AlbumPictures();
    AlbumPictures(const AlbumPictures&) = delete;
    AlbumPictures& operator=(const AlbumPictures&) = delete;

    int Count() const;
    // The address of picture `index` (1-based).
    std::optional<WireAddress> Address(int index) const;
    // The same without a copy; none for an index out of range.
    std::optional<std::string_view> Listed(int index) const;

private:
    AddressList listed_;
};

}  // namespace ardelon
