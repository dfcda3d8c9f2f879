// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ardelon {

// ardelon-get --continue: whether a picture file of an earlier run is whole,
// and how a cut one is completed. Whole is what the server says the
// picture's length is, never a guess from the file alone. Pure functions.

// The value of the Range header that asks for the rest of a picture whose
// file holds `localSize` bytes ("bytes=N-"); nothing when the file is empty
// or missing, which is fetched whole as in any run.
std::optional<std::string> ResumeRange(std::uint64_t localSize);

// A Content-Range header value: "bytes FIRST-LAST/TOTAL", TOTAL "*" when the
// server does not know it, or "bytes */TOTAL" in a 416 answer.
struct ContentRange {
    std::optional<std::uint64_t> first;  // with `last`: the bytes this answer holds
    std::optional<std::uint64_t> last;
    std::optional<std::uint64_t> total;  // the picture's length
};
std::optional<ContentRange> ParseContentRange(std::string_view value);

// What to do with the answer to a request with ResumeRange(localSize).
enum class ResumeStep {
    KeepFile,     // the file already holds the whole picture: store nothing
    Append,       // the answer's body is the rest of the picture: add the bytes its range covers
    TakeIfWhole,  // the answer is the picture from its start (the server ignores ranges):
                  // it replaces the file only once it has arrived whole
    FetchWhole,   // the answer is a piece that does not fit the file, or a 416 that gives no
                  // length at all: ask for the whole picture
    Refuse,       // an error answer, or a 416 whose Content-Range is not the file's size: the
                  // file stays as it was, and the picture is not stored
};

// `status` and the answer's Content-Range and Content-Length headers (their
// values; nothing when absent). A 206 is appended only when it starts at the
// file's end and its lengths agree with each other; a 416 keeps the file only
// when the picture's length is the file's, and one without Content-Range
// calls for the whole picture; a 200 keeps it only when its Content-Length is
// the file's.
ResumeStep StepForRangeAnswer(std::uint64_t localSize, int status, std::optional<std::string_view> contentRange,
                              std::optional<std::string_view> contentLength);

}  // namespace ardelon
