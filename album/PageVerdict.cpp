// SPDX-License-Identifier: MIT
#include "album/PageVerdict.h"

namespace ardelon {

int StatusNumber(const Text& status) {
    int number = 0;
    for (char c : status) {
        if (c < '0' || c > '9' || number > 99999) break;
        number = number * 10 + (c - '0');
    }
    return number;
}

PageVerdict JudgePage(const Text& status, const platform::TransferReport& transfer, bool pageEmpty) {
    using platform::TransferEnd;
    PageVerdict verdict{.status = status, .transfer = transfer};
    const int number = StatusNumber(status);
    const bool noResponse = transfer.end == TransferEnd::RedirectLoop || transfer.end == TransferEnd::RedirectRefused ||
                            transfer.end == TransferEnd::BrokenBeforeBody || transfer.end == TransferEnd::CodingRefused;
    if (number == 0 || number >= 400 || noResponse || (transfer.end != TransferEnd::Whole && pageEmpty)) {
        verdict.fetched = PageFetched::No;
    } else if (transfer.end != TransferEnd::Whole) {
        verdict.fetched = PageFetched::Partly;
    }
    return verdict;
}

}  // namespace ardelon
