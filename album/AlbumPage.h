// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "album/AlbumTexts.h"
#include "common/Types.h"
#include "platform/http/HttpRequest.h"

namespace ardelon {

class PatternMatcher;

// An album page as it came: its text, the request's status text ("200 OK",
// "404 Not Found" or a numbered error text) and how its transfer ended.
struct FetchedPage {
    Text source;  // GBK; empty when no page came, and with PageRequestRules::bytesOnly
    Text status;
    platform::TransferReport transfer;
    Text finalUrl;          // the address of the final response (ASCII); empty when none came
    ByteSet body;           // the body as it came, undecoded
    Text headers;           // the final response's status line and header lines, joined by CR LF
    bool bodyCame = false;  // some of the body arrived
};

// What a page request sends beyond its defaults (ardelon-get's request
// options); the defaults are the window's.
struct PageRequestRules {
    Text extraHeaders;                       // GBK lines "Name: value" joined by CR LF; a default of the
                                             // same name is then left out
    Text proxy;                              // "host:port"; empty: none
    std::optional<int> timeoutSeconds;       // each phase; nothing: the request's own
    std::chrono::milliseconds timeLimit{0};  // the whole request; zero: none
    std::function<bool()> stopped;           // true ends the request at once; unset: never
    // The transfers' own bounds and pace, as the picture requests take them.
    std::optional<std::chrono::milliseconds> connectTimeout;  // connecting alone; nothing: each phase's bound
    std::uint64_t bytesPerSecond = 0;                         // the body's rate; zero: no bound
    bool environmentProxy = false;                            // with no `proxy`: the environment's, not none
    // The least time between the starts of two page requests of an album's
    // walk, and whether each pause is drawn from 0.5 to 1.5 times it.
    std::chrono::milliseconds startGap{0};
    bool randomGap = false;
    // Host names, TLS sessions and connections shared with the pictures'
    // transfers; none: the request keeps its own.
    std::shared_ptr<const platform::TransferShare> share;
    // The multi handle the request goes through with the pictures' transfers
    // (on this thread); none: the request keeps its own.
    std::shared_ptr<platform::TransferLoop> loop;
    // HTTP/2 where a TLS server offers it; the authorities' certificates
    // trusted in place of the system's bundle (a PEM file; empty: the system's).
    bool http2 = false;
    std::string caFile;
    // The body alone, as it came, for the caller to decode once: `source`
    // stays empty, and the status text is read from the status line
    // whatever its protocol's name ("HTTP/2 200" gives "200").
    bool bytesOnly = false;
};

// Fetches the album page at `link` (GBK) with the program's page request and
// its defaults; with `cookies` (a cookie list) the request supplies them.
// `exchange`, when given, is told of the request and status lines.
FetchedPage FetchAlbumPage(const Text& link, const std::optional<Text>& cookies = std::nullopt,
                           const platform::ExchangeObserver* exchange = nullptr, const PageRequestRules& rules = {});

// The pictures of a page: sub-match 1 of every match of `pattern`, in order;
// or the addresses of a list found otherwise.
class AlbumPictures {
public:
    explicit AlbumPictures(std::shared_ptr<const Text> page, const Text& pattern = texts::PicturePattern());
    explicit AlbumPictures(std::vector<Text> addresses);
    ~AlbumPictures();
    AlbumPictures(const AlbumPictures&) = delete;
    AlbumPictures& operator=(const AlbumPictures&) = delete;

    int Count() const;
    // The address of picture `index` (1-based), as the page writes it.
    std::optional<Text> Address(int index) const;

private:
    std::unique_ptr<PatternMatcher> matcher_;  // null for a list
    std::vector<Text> listed_;
};

}  // namespace ardelon
