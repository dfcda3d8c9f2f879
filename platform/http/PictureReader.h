// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Types.h"
#include "platform/http/HttpRequest.h"
#include "platform/http/TransferSettings.h"

namespace ardelon::platform {

struct PictureFetch;

// One picture to fetch.
struct PictureRequest {
    std::string address;               // as it goes out: its wire form (ASCII)
    std::vector<std::string> headers;  // extra request header lines, "Name: value" (a Cookie or a Range)
    // Asked once the header lines of a 2xx answer have ended, with its status
    // and header values: false ends the transfer before any of its body is
    // read (an answer of the wrong size). Unset: every answer is read.
    std::function<bool(const PictureFetch& answer)> admits = {};
};

// What one picture fetch brought. The header values are those of the final
// response (after redirects), as the server sent them; none of them is a
// bound on what is read.
struct PictureFetch {
    std::uint64_t bytes = 0;                     // body bytes handed on, whatever the status; those before a break
    long status = 0;                             // HTTP status of the final response, 0 when none came
    bool complete = false;                       // the transfer ended normally
    std::string error;                           // why it did not, in English, for diagnostics
    bool unfetchable = false;                    // another attempt would end the same way: the address
                                                 // is not http or https or is malformed, the server's
                                                 // certificate was refused, or its transfer coding
    std::string lastModified;                    // the Last-Modified value, "" when none
    std::optional<std::uint64_t> contentLength;  // the announced Content-Length, when one was
    std::string contentRange;                    // the Content-Range value, "" when none
    std::string retryAfter;                      // the Retry-After value, "" when none
    std::string contentType;                     // the Content-Type value, "" when none
    std::string firstBytes;                      // the first kFirstBytesKept bytes of the body handed on
};

// Enough of a body's start to tell a picture's file type by its signature.
inline constexpr std::size_t kFirstBytesKept = 16;

// Takes the body as it arrives; false stops the transfer (the bytes cannot be
// kept, so fetching more is of no use).
using BodySink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Far above any real picture (a 100-megapixel photograph is some tens of
// MiB), and a bound on the disk one endless picture can fill.
inline constexpr std::uint64_t kPictureBytesCap = 1ull << 30;

// Pictures in flight at once by default, as many as browsers open per host.
inline constexpr int kDefaultPicturesInFlight = 6;
inline constexpr int kMostPicturesInFlight = 16;

// How a reader fetches beyond its defaults; the defaults are the window's.
// The rate bounds all its transfers together.
struct ReaderSettings : TransferSettings {
    // A transfer that has sent its request and then gets no byte for this
    // long is broken off; zero: no bound.
    std::chrono::milliseconds stallTimeout{0};
    // A transfer not done this long after it started is broken off, however
    // steadily its bytes come; zero: no bound.
    std::chrono::milliseconds timeLimit{0};
};

// The HTTP file reader for pictures: one GET per address, HTTP/1.0 (or
// newer, as the settings say), the user agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", redirects
// followed, proxies from the usual environment variables, no time-out of its
// own (unless the settings say otherwise). Only http and https addresses are fetched, also after redirects; any
// other address yields no bytes. An address goes out as a browser sends it
// (an international host name in its ASCII form; in the rest a space as %20,
// other characters as their UTF-8 bytes percent-encoded). No transfer coding
// but chunked is undone: a response naming another one is refused. Header and
// trailer lines are bounded as the page request's are; a body past the size
// cap counts as broken off at the cap.
//
// Several fetches may be in flight: Start begins one and Wait drives all of
// them on the calling thread until the one asked for has ended, so a slow
// picture never holds back the transfer of the others. Sinks run inside Wait
// (and Fetch), on that thread, or while another user of the reader's loop
// (ReaderSettings::loop) drives it. A fetch whose start the gap between starts
// holds back begins there too, once its moment has come. Connections are kept and reused from picture to
// picture. One reader per thread: it is not to be shared between threads.
class PictureReader {
public:
    using Ticket = std::uint64_t;

    explicit PictureReader(std::uint64_t sizeCap = kPictureBytesCap, ReaderSettings settings = {});
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // Tells `observer` of the exchanges of the fetches started from now on.
    void SetExchangeObserver(ExchangeObserver observer);

    // Begins a fetch; its bytes go to `sink` while this reader is waited on.
    Ticket Start(const PictureRequest& request, BodySink sink);
    // Drives every fetch in flight until `ticket` has ended, and yields its
    // result; the ticket is used up.
    PictureFetch Wait(Ticket ticket);
    // Holds the body of a fetch back (true) or lets it come again (false):
    // a held fetch hands its sink nothing more until it is let go, and its
    // wait is no silence of the server's for the stall bound.
    void Hold(Ticket ticket, bool held);
    // Ends a fetch that is no longer wanted; its sink is not called again.
    void Cancel(Ticket ticket);
    // Drives every fetch in flight for `duration`, or until one of them has
    // ended; true in the second case. Waiting for several fetches at once, or
    // pausing before a fetch is made again while the others keep coming.
    bool Drive(std::chrono::milliseconds duration);
    // Whether the fetch of `ticket` has ended (or is unknown), so that Wait
    // gives its result at once.
    bool Ended(Ticket ticket) const;
    // For a sink, while it runs: the status and header values of the response
    // whose body it receives (bytes, complete and error are not filled in).
    PictureFetch Answer(Ticket ticket) const;

    // One fetch from start to end.
    PictureFetch Fetch(const Text& address, const BodySink& sink);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace ardelon::platform
