// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace ardelon::platform {

// The UTF-8 of every two-byte character of GB18030, the decoder behind the
// "gbk" and "gb18030" labels, taken once from iconv itself: a page's pairs
// are then decoded without a call into iconv each, and exactly as iconv
// decodes them. Pairs that iconv refuses, or that are a byte order mark, are
// not held, so that the caller hands them to iconv. Pure once made; may be
// read from any thread.
class GbPairs {
public:
    // The table; null when iconv lacks GB18030 or decodes a pair into other
    // than one character.
    static const GbPairs* Get();

    // The UTF-8 bytes of the pair `lead`, `trail` at `out` (room for 4);
    // yields how many, 0 for a pair not held.
    std::size_t Put(unsigned char lead, unsigned char trail, char* out) const {
        if (lead < kFirstLead || lead > kLastLead) return 0;
        const Entry& entry = entries_[static_cast<std::size_t>(lead - kFirstLead) * 256 + trail];
        for (std::size_t k = 0; k < entry.size(); ++k) out[k] = static_cast<char>(entry[k]);
        return Length(entry[0]);
    }

private:
    static constexpr unsigned char kFirstLead = 0x81;
    static constexpr unsigned char kLastLead = 0xFE;
    using Entry = std::array<unsigned char, 4>;  // a first byte of 0: not held

    static std::size_t Length(unsigned char first) {
        if (first == 0) return 0;
        if (first < 0x80) return 1;
        if (first < 0xE0) return 2;
        return first < 0xF0 ? 3 : 4;
    }
    bool Fill();

    std::vector<Entry> entries_;  // (lead - 0x81) * 256 + trail
};

}  // namespace ardelon::platform
