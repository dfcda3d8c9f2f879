// SPDX-License-Identifier: MIT
#include "platform/http/ResponseBlocks.h"

#include <cstdlib>
#include <utility>

#include "platform/http/HeaderText.h"

namespace ardelon::platform {

ResponseBlocks::Line ResponseBlocks::Take(std::string_view line) {
    headerBytes_ += line.size();
    if (headerBytes_ > headerBytesCap_) return Line::HeadersTooLarge;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // No response follows the final one: whatever comes now is a trailer line.
    if (complete_ && !provisional_) return Line::Trailer;
    if ((block_.empty() || betweenBlocks_) && line.substr(0, 5) == "HTTP/") {
        // A new response: the first, or one after a 1xx or a followed redirect.
        block_.assign(line).append("\r\n");
        std::size_t space = line.find(' ');
        status_ = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1)).c_str());
        hasLocation_ = false;
        location_.clear();
        refusedCoding_.clear();
        chunked_ = false;
        complete_ = false;
        betweenBlocks_ = false;
        provisional_ = false;
        statusSeen_ = true;
        return Line::NewResponse;
    }
    if (betweenBlocks_ || block_.empty()) return Line::Taken;  // nothing to add to
    if (line.empty()) {
        betweenBlocks_ = true;
        if (status_ >= 100 && status_ < 200) {
            block_.clear();
            return Line::Taken;
        }
        // A body in a coding that is not undone is refused before any of it
        // is read.
        if (!refusedCoding_.empty()) return Line::CodingRefused;
        complete_ = true;
        provisional_ = followRedirects_ && status_ >= 300 && status_ < 400 && hasLocation_;
        if (provisional_) ++redirects_;
        return Line::Taken;
    }
    block_.append(line).append("\r\n");
    if (StartsWithIgnoringCase(line, "location:")) {
        hasLocation_ = true;
        location_ = std::string(TrimBlanks(line.substr(9)));
    }
    if (StartsWithIgnoringCase(line, "transfer-encoding:")) {
        // libcurl would inflate gzip and deflate unasked: a small response
        // could become gigabytes.
        TransferCodings codings = ReadTransferCodings(line.substr(18));
        chunked_ = chunked_ || codings.chunked;
        if (refusedCoding_.empty()) refusedCoding_ = std::move(codings.refused);
    }
    return Line::Taken;
}

}  // namespace ardelon::platform
