// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace ardelon::platform {

// The characters of code page 936 that the vendor's table maps to private-use
// code points and glibc's CP936 lacks: runs of `count` characters from
// `bytes` (lead << 8 | trail, or one byte) and `first` up.
struct PrivateUseRun {
    std::uint16_t bytes;
    std::uint16_t first;
    std::uint16_t count;
};
std::span<const PrivateUseRun> Cp936PrivateUseRuns();

// The program's one encoder from Unicode code points to code page 936: what
// glibc's CP936 makes of each code point of the Basic Multilingual Plane,
// asked once per code point and kept, with the private-use characters of the
// vendor's table (code points beyond the plane are asked each time; iconv
// drops some). Any thread may use it. An entry below 0x100 is one byte,
// else a lead byte and a trail byte, or one of kNone and kNothing (no lead
// byte is 0xFF, so neither is a pair).
class Cp936Encoder {
public:
    static Cp936Encoder& Get();

    static constexpr std::uint16_t kNone = 0xFFFF;     // code page 936 lacks it: "?"
    static constexpr std::uint16_t kNothing = 0xFFFE;  // no byte at all (iconv drops tag characters, say)

    std::uint16_t Entry(char32_t c) {
        if (c > 0xFFFF) return Learn(c);  // asked each time
        const std::uint16_t entry = known_[c].load(std::memory_order_relaxed);
        return entry != 0 ? entry : Learn(c);
    }

    // The canonical composition of `base` and `next` (libunistring's), when
    // there is one and code page 936 holds it: the code point, else 0.
    char32_t Composed(char32_t base, char32_t next);

    Cp936Encoder();
    ~Cp936Encoder();
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

private:
    [[gnu::noinline]] std::uint16_t Learn(char32_t c);

    std::array<std::uint64_t, 0x10000 / 64> seconds_{};    // the second characters of canonical compositions
    std::mutex mutex_;                                     // for cd_
    void* cd_;                                             // iconv_t from UTF-32LE to CP936
    std::unique_ptr<std::atomic<std::uint16_t>[]> known_;  // 0: not asked yet
};

// Writes code points as code page 936 bytes into a sink (Byte(char) and
// Back(count), which takes back the last `count` bytes): "?" for each one the
// code page lacks, and a base character followed by a combining character
// written as their precomposed character where the code page holds it, as
// WideCharToMultiByte's composite check does ("e" U+0301 becomes A8A6).
template <typename Sink>
class Cp936Writer {
public:
    Cp936Writer(Cp936Encoder& encoder, Sink& sink) : encoder_(encoder), sink_(sink) {}

    void Put(char32_t c) {
        if (c >= 0x300 && previous_ != 0) {
            if (const char32_t composed = encoder_.Composed(previous_, c)) {
                sink_.Back(previousBytes_);
                Write(composed, encoder_.Entry(composed));
                return;
            }
        }
        Write(c, c < 0x80 ? static_cast<std::uint16_t>(c) : encoder_.Entry(c));
    }
    // ASCII bytes that the caller wrote to the sink itself, the fast path of
    // long texts; `last` is the last of them.
    void WroteAscii(char last) {
        previous_ = static_cast<unsigned char>(last);
        previousBytes_ = 1;
    }
    // A character that could not be read: one "?", which composes with nothing.
    void Replacement() {
        sink_.Byte('?');
        previous_ = 0;
    }

private:
    void Write(char32_t c, std::uint16_t entry) {
        previous_ = c;
        previousBytes_ = 0;
        if (entry == Cp936Encoder::kNone) {
            sink_.Byte('?');
            previous_ = 0;
        } else if (entry == Cp936Encoder::kNothing) {
            previous_ = 0;
        } else if (entry < 0x100) {
            sink_.Byte(static_cast<char>(entry));
            previousBytes_ = 1;
        } else {
            sink_.Byte(static_cast<char>(entry >> 8));
            sink_.Byte(static_cast<char>(entry & 0xFF));
            previousBytes_ = 2;
        }
    }

    Cp936Encoder& encoder_;
    Sink& sink_;
    char32_t previous_ = 0;  // the last character written, 0 when it may not compose
    std::size_t previousBytes_ = 0;
};

}  // namespace ardelon::platform
