// SPDX-License-Identifier: MIT
#include "platform/text/Cp936Encoder.h"

#include <iconv.h>
#include <uninorm.h>

#include <cstring>
#include <iterator>

namespace ardelon::platform {
namespace {

// Keeps a table from code point to code page 936 entry that fills as characters are asked for, 0
// meaning not asked yet. The constructor seeds the private-use runs and a bitmap of characters
// that can come second in a composition. Learn asks iconv for the rest under a lock, and Composed
// tests the bitmap before it looks up a pair.
constexpr PrivateUseRun kPrivateUseRuns[] = {
#include "platform/text/Cp936PrivateUse.inc"
};

iconv_t Descriptor(void* cd) { return static_cast<iconv_t>(cd); }
bool Opened(void* cd) { return Descriptor(cd) != reinterpret_cast<iconv_t>(-1); }

}  // namespace

std::span<const PrivateUseRun> Cp936PrivateUseRuns() { return kPrivateUseRuns; }

Cp936Encoder& Cp936Encoder::Get() {
    static Cp936Encoder encoder;
    return encoder;
}

Cp936Encoder::Cp936Encoder() : cd_(iconv_open("CP936", "UTF-32LE")), known_(new std::atomic<std::uint16_t>[0x10000]()) {
    // Which characters can come second in a composition: the last of a
    // canonical decomposition into two. Text of other characters (Chinese,
    // say) then takes no composition look-up.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        ucs4_t parts[UC_DECOMPOSITION_MAX_LENGTH];
        if (uc_canonical_decomposition(c, parts) == 2 && parts[1] <= 0xFFFF) {
            seconds_[parts[1] / 64] |= std::uint64_t{1} << (parts[1] % 64);
        }
    }
    for (const PrivateUseRun& run : kPrivateUseRuns) {
        for (std::uint16_t k = 0; k < run.count; ++k) {
            // A seeded entry is not 0, so Entry answers it without iconv, which lacks these
            // characters. With bytes 0xAAA1 and first 0xE000, k = 1 stores 0xAAA2 for U+E001.
            known_[run.first + k].store(static_cast<std::uint16_t>(run.bytes + k), std::memory_order_relaxed);
        }
    }
}

Cp936Encoder::~Cp936Encoder() {
    if (Opened(cd_)) iconv_close(Descriptor(cd_));
}

std::uint16_t Cp936Encoder::Learn(char32_t c) {
    std::uint16_t entry = kNone;
    {
        std::lock_guard lock(mutex_);
        char in[4];
        std::memcpy(in, &c, sizeof in);
        unsigned char out[16];
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = sizeof in;
        std::size_t outLeft = sizeof out;
        if (Opened(cd_)) {
            // Resets the shared descriptor, so no state from an earlier character reaches this
            // one.
            iconv(Descriptor(cd_), nullptr, nullptr, nullptr, nullptr);
            if (iconv(Descriptor(cd_), &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) {
                const std::size_t written = sizeof out - outLeft;
                if (written == 0) entry = kNothing;
                if (written == 1) entry = out[0];
                if (written == 2) entry = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
            }
        }
    }
    // Relaxed order is enough: the entry stands alone, and threads that both found 0 store the
    // same answer.
    if (c <= 0xFFFF) known_[c].store(entry, std::memory_order_relaxed);
    return entry;
}

char32_t Cp936Encoder::Composed(char32_t base, char32_t next) {
    // U+0301 is bit 1 of word 12. Seconds beyond U+FFFF have no bit and go straight to the
    // look-up.
    if (next <= 0xFFFF && (seconds_[next / 64] >> (next % 64) & 1) == 0) return 0;
    const char32_t composed = uc_composition(base, next);
    if (composed == 0) return 0;
    const std::uint16_t entry = Entry(composed);
    return entry == kNone || entry == kNothing ? 0 : composed;
}

}  // namespace ardelon::platform
