// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/Types.h"

namespace ardelon::platform {

// What one picture fetch brought.
struct PictureFetch {
    std::uint64_t bytes = 0;  // body bytes handed on, whatever the status; those before a break
    long status = 0;          // HTTP status of the final response, 0 when none came
    bool complete = false;    // the transfer ended normally
    std::string error;        // why it did not, in English, for diagnostics
};

// Takes the body as it arrives; false stops the transfer (the bytes cannot be
// kept, so fetching more is of no use).
using BodySink = std::function<bool(const unsigned char* data, std::size_t size)>;

// Far above any real picture (a 100-megapixel photograph is some tens of
// MiB), and a bound on the disk one endless picture can fill.
inline constexpr std::uint64_t kPictureBytesCap = 1ull << 30;

// The HTTP file reader for pictures: one GET per address, HTTP/1.0, the
// user agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", redirects
// followed, proxies from the usual environment variables, no time-out of its
// own. Only http and https addresses are fetched, also after redirects; any
// other address yields no bytes. An address goes out as a browser sends it
// (a space as %20, other characters as their UTF-8 bytes percent-encoded).
// No transfer coding but chunked is undone: a response naming another one is
// refused. Header and trailer lines are bounded as the page request's are; a
// body past the size cap counts as broken off at the cap.
//
// One reader per thread: it keeps one connection handle that it reuses from
// picture to picture, so it is not to be shared between threads.
class PictureReader {
public:
    explicit PictureReader(std::uint64_t sizeCap = kPictureBytesCap);
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    PictureFetch Fetch(const Text& address, const BodySink& sink);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace ardelon::platform
