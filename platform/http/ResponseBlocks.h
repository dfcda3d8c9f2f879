// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ardelon::platform {

// Follows the header lines of one transfer, as libcurl hands them over (each
// with its line end), through its responses: 1xx responses that are dropped,
// redirects that are followed, the final response and the trailer lines after
// its body. Keeps the current response's block (status line and header lines,
// each ended by CR LF) and what the request needs to know of it.
class ResponseBlocks {
public:
    // What a line means for the transfer.
    enum class Line {
        Taken,            // part of a block, or nothing to keep
        NewResponse,      // a status line: a new response begins, its body with it
        Trailer,          // a line after the final response's block
        HeadersTooLarge,  // the lines of the transfer passed the cap: abort
        CodingRefused,    // a complete block names a transfer coding other than chunked: abort
    };

    // `headerBytesCap`: the bytes of all lines of the transfer, line ends
    // included. `followRedirects`: a complete 3xx block with a Location is a
    // redirect that is followed, so another response comes after it.
    ResponseBlocks(std::size_t headerBytesCap, bool followRedirects)
        : headerBytesCap_(headerBytesCap), followRedirects_(followRedirects) {}

    void SetFollowRedirects(bool follow) { followRedirects_ = follow; }

    Line Take(std::string_view line);

    // The redirect just completed is not followed after all: its block is the
    // final response.
    void RedirectNotFollowed() { provisional_ = false; }

    bool StatusSeen() const { return statusSeen_; }
    // The current block is complete.
    bool Complete() const { return complete_; }
    // The complete block is a redirect being followed.
    bool Provisional() const { return provisional_; }
    // The final response's block is complete.
    bool FinalComplete() const { return complete_ && !provisional_; }
    int Redirects() const { return redirects_; }

    const std::string& Block() const { return block_; }
    int Status() const { return status_; }
    const std::string& Location() const { return location_; }
    bool Chunked() const { return chunked_; }
    // The first transfer coding of the block other than chunked; empty when none.
    const std::string& RefusedCoding() const { return refusedCoding_; }

private:
    std::size_t headerBytesCap_;
    bool followRedirects_;
    std::size_t headerBytes_ = 0;
    bool statusSeen_ = false;
    int redirects_ = 0;
    std::string block_;
    int status_ = 0;
    bool hasLocation_ = false;
    std::string location_;
    bool chunked_ = false;
    std::string refusedCoding_;
    bool complete_ = false;
    bool betweenBlocks_ = false;  // after a block's empty line: trailers or the next response
    bool provisional_ = false;
};

}  // namespace ardelon::platform
