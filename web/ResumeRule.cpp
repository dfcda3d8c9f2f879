// SPDX-License-Identifier: MIT
#include "web/ResumeRule.h"

#include <limits>

#include "platform/http/HeaderText.h"

namespace ardelon {
namespace {

// Decimal digits only, and a value that 64 bits hold.
std::optional<std::uint64_t> Number(std::string_view text) {
    // Without this an empty text would pass as 0, and "bytes -99/100" would read as a range from
    // byte 0.
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const unsigned digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly the 64-bit maximum and
        // passes, while a 6 is rejected.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<std::string> ResumeRange(std::uint64_t localSize) {
    if (localSize == 0) return std::nullopt;
    // Offsets count from 0, so a file of 500 bytes holds 0 to 499 and the request starts at 500.
    return "bytes=" + std::to_string(localSize) + "-";
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    value = platform::TrimBlanks(value);
    constexpr std::string_view kUnit = "bytes ";
    // The unit must match in lower case with its blank; substr clamps, so a shorter value simply
    // fails to match.
    if (value.substr(0, kUnit.size()) != kUnit) return std::nullopt;
    value.remove_prefix(kUnit.size());
    const size_t slash = value.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view range = value.substr(0, slash);
    const std::string_view total = value.substr(slash + 1);

    ContentRange parsed;
    if (total != "*") {
        parsed.total = Number(total);
        if (!parsed.total) return std::nullopt;
    }
    if (range == "*") {
        // Only an answer that gives the length may leave the range out.
        if (!parsed.total) return std::nullopt;
        // `first` and `last` stay empty here, which is how StepForRangeAnswer tells this form from
        // a real range.
        return parsed;
    }
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    parsed.first = Number(range.substr(0, dash));
    parsed.last = Number(range.substr(dash + 1));
    if (!parsed.first || !parsed.last || *parsed.last < *parsed.first) return std::nullopt;
    // `last` is an inclusive offset: "0-99/100" passes, "0-100/100" does not.
    if (parsed.total && *parsed.last >= *parsed.total) return std::nullopt;
    return parsed;
}

ResumeStep StepForRangeAnswer(std::uint64_t localSize, int status, std::optional<std::string_view> contentRange,
                              std::optional<std::string_view> contentLength) {
    // A length that is absent or no number counts as unknown; a known length
    // is kept apart from "unknown" by `lengthKnown`.
    std::uint64_t length = 0;
    bool lengthKnown = false;
    if (contentLength) {
        const std::optional<std::uint64_t> number = Number(platform::TrimBlanks(*contentLength));
        lengthKnown = number.has_value();
        length = number.value_or(0);
    }
    ContentRange range;
    // False for an absent header and for a malformed one alike, so the 416 case looks at
    // `contentRange` itself to tell them apart.
    const bool rangeValid = contentRange && [&] {
        const std::optional<ContentRange> parsed = ParseContentRange(*contentRange);
        if (parsed) range = *parsed;
        return parsed.has_value();
    }();

    switch (status) {
        case 206: {
            if (!rangeValid || !range.first || *range.first != localSize) return ResumeStep::FetchWhole;
            // Both ends are inclusive: 500-999 carries 500 bytes.
            const std::uint64_t carried = *range.last - *range.first + 1;
            // An absent Content-Length is accepted, but one that is present and unreadable counts
            // as a mismatch.
            if (contentLength && (!lengthKnown || length != carried)) return ResumeStep::FetchWhole;
            return ResumeStep::Append;
        }
        case 416:
            // Without a Content-Range the server says nothing of the picture's
            // length: the whole picture is asked for instead.
            if (!contentRange) return ResumeStep::FetchWhole;
            // A range without `first` has a total, as the parser demands one, so the fallback 0
            // never decides. A malformed header ends in Refuse.
            return rangeValid && !range.first && range.total.value_or(0) == localSize ? ResumeStep::KeepFile
                                                                                      : ResumeStep::Refuse;
        case 200:
            // Without `lengthKnown`, an unknown length, held as 0, would match an empty file.
            return lengthKnown && length == localSize ? ResumeStep::KeepFile : ResumeStep::TakeIfWhole;
        default:
            return ResumeStep::Refuse;
    }
}

}  // namespace ardelon
