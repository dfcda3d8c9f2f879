// SPDX-License-Identifier: MIT
#include "platform/text/GbPairs.h"

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/text/Utf8Decode.h"

namespace ardelon::platform {
namespace {

// Builds a table from two-byte GB18030 characters to their UTF-8 bytes by asking iconv about every
// candidate pair once. Get triggers the build on first use and shares the result; Fill does the
// work one lead byte at a time, with this test choosing the trail bytes, 63 + 127 = 190 per lead.
// Anything unexpected from iconv rejects the whole table rather than leaving part of it in use.
bool IsPairTrail(unsigned char byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFE); }

constexpr char32_t kByteOrderMark = 0xFEFF;

}  // namespace

const GbPairs* GbPairs::Get() {
    // Initialised once even when threads race here. A failure is kept too: later calls return null
    // again without another attempt.
    static const std::unique_ptr<const GbPairs> table = [] {
        auto made = std::make_unique<GbPairs>();
        if (!made->Fill()) made.reset();
        return std::unique_ptr<const GbPairs>(std::move(made));
    }();
    return table.get();
}

// Every pair of a lead byte in one conversion, restarted after each pair
// iconv refuses; each pair it takes must give exactly one character, read
// off its output with the program's UTF-8 decoder.
bool GbPairs::Fill() {
    const iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Each lead byte has 256 places, so a trail byte serves as an index directly; places never
    // written keep the value that means no character.
    entries_.assign(static_cast<std::size_t>(kLastLead - kFirstLead + 1) * 256, Entry{});
    bool sound = true;
    for (unsigned lead = kFirstLead; lead <= kLastLead && sound; ++lead) {
        std::string in;
        std::string trails;
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            if (!IsPairTrail(static_cast<unsigned char>(trail))) continue;
            in += static_cast<char>(lead);
            in += static_cast<char>(trail);
            trails += static_cast<char>(trail);
        }
        // A character takes at most 4 bytes in UTF-8, so one per pair fits.
        std::string out(trails.size() * 4, '\0');
        std::size_t pair = 0;
        while (pair < trails.size() && sound) {
            char* inPtr = in.data() + 2 * pair;
            std::size_t inLeft = in.size() - 2 * pair;
            char* outPtr = out.data();
            std::size_t outLeft = out.size();
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
            // Saved at once, before another call can change errno.
            const int error = errno;
            const std::size_t consumed = in.size() - 2 * pair - inLeft;
            if (consumed % 2 != 0) sound = false;
            const auto* made = reinterpret_cast<const unsigned char*>(out.data());
            const auto* const madeEnd = reinterpret_cast<const unsigned char*>(outPtr);
            for (std::size_t k = 0; k < consumed / 2 && sound; ++k) {
                if (made == madeEnd) {
                    sound = false;
                    break;
                }
                const Utf8Step step = DecodeUtf8Step(made, static_cast<std::size_t>(madeEnd - made));
                if (!step.valid || step.c == 0) {
                    sound = false;
                    break;
                }
                // A pair giving U+FEFF gets no entry, but its bytes are still stepped over so that
                // later pairs match their output.
                if (step.c != kByteOrderMark) {
                    Entry& entry = entries_[(lead - kFirstLead) * 256 + static_cast<unsigned char>(trails[pair + k])];
                    for (std::size_t b = 0; b < step.length; ++b) entry[b] = made[b];
                }
                made += step.length;
            }
            // Bytes left over mean that some pair gave more than one character.
            if (made != madeEnd) sound = false;
            // If the third pair of a run from 0 is refused, consumed is 4, so pair becomes 2, then
            // 3 below, and the next run starts at byte 6.
            pair += consumed / 2;
            if (rc != static_cast<std::size_t>(-1)) break;
            if (error != EILSEQ) sound = false;
            ++pair;  // refused: not held
        }
    }
    // Failures above clear `sound` instead of returning, so the descriptor is closed for them as
    // well.
    iconv_close(cd);
    return sound;
}

}  // namespace ardelon::platform
