// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "common/Types.h"

namespace ardelon::platform {

// What one picture fetch brought.
struct PictureFetch {
    ByteSet bytes;       // the body whatever the status; what came before a break
    long status = 0;     // HTTP status of the final response, 0 when none came
    bool complete = false;  // the transfer ended normally
    std::string error;   // why it did not, in English, for diagnostics
};

// The HTTP file reader for pictures: one GET per address, HTTP/1.0, the
// user agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", redirects
// followed, proxies from the usual environment variables, no time-out of its
// own. Only http and https addresses are fetched, also after redirects; any
// other address yields no bytes.
//
// One reader per thread: it keeps one connection handle that it reuses from
// picture to picture, so it is not to be shared between threads.
class PictureReader {
public:
    PictureReader();
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    PictureFetch Fetch(const Text& address);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace ardelon::platform
