// SPDX-License-Identifier: MIT
#include "platform/text/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/text/Cp936Encoder.h"
#include "platform/text/Utf8Decode.h"

namespace ardelon::platform {
namespace {

bool IsCp936Trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// A half of a surrogate pair: a table of single units must hold none, so that
// its output is always valid UTF-16.
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Code page 936 to UTF-16 through a table. The table is filled once from
// glibc's CP936, then with the private-use characters of the vendor's table,
// which glibc lacks; anything else becomes '?'. Decoding then takes no iconv
// call, which matters for pages of megabytes.
class Cp936Table {
public:
    Cp936Table() {
        for (int b = 0x80; b <= 0xFF; ++b) single_[b] = u'?';
    }

    static const Cp936Table& Get() {
        static const std::unique_ptr<Cp936Table> table = Build();
        return *table;
    }

    // The number of bytes of the character at the start of `gbk` (not empty).
    std::size_t CharacterLength(std::string_view gbk) const {
        const auto* at = reinterpret_cast<const unsigned char*>(gbk.data());
        return at[0] >= 0x80 && lead_[at[0]] && gbk.size() >= 2 && IsCp936Trail(at[1]) ? 2 : 1;
    }

    // Writes the UTF-16 units of `gbk` to `out` (room for gbk.size() units);
    // yields their number.
    std::size_t Decode(std::string_view gbk, char16_t* out) const {
        const auto* at = reinterpret_cast<const unsigned char*>(gbk.data());
        const unsigned char* end = at + gbk.size();
        char16_t* const first = out;
        while (at < end) {
            // Plain ASCII, eight bytes at a time while it lasts.
            while (end - at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, at, 8);
                if (word & 0x8080808080808080ull) break;
                for (int k = 0; k < 8; ++k) out[k] = at[k];
                at += 8;
                out += 8;
            }
            if (at == end) break;
            const unsigned char b = *at;
            if (b < 0x80) {
                *out++ = b;
                ++at;
            } else if (!lead_[b]) {
                *out++ = single_[b];
                ++at;
            } else if (end - at >= 2) {
                // A pair without a character is one '?' when its trail byte is
                // a trail byte, so the next character keeps its alignment.
                const char16_t unit = pairs_[(b - 0x80) * 256 + at[1]];
                *out++ = unit;
                at += unit != u'?' || IsCp936Trail(at[1]) ? 2 : 1;
            } else {
                *out++ = u'?';  // a lead byte cut off at the end
                ++at;
            }
        }
        return static_cast<std::size_t>(out - first);
    }

    // The number of units Decode makes of `gbk`, without making them.
    std::size_t Count(std::string_view gbk) const {
        const auto* at = reinterpret_cast<const unsigned char*>(gbk.data());
        const unsigned char* end = at + gbk.size();
        std::size_t units = 0;
        while (at < end) {
            while (end - at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, at, 8);
                if (word & 0x8080808080808080ull) break;
                at += 8;
                units += 8;
            }
            if (at == end) break;
            // A pair takes two bytes exactly when its second byte is a trail byte.
            at += at[0] >= 0x80 && lead_[at[0]] && end - at >= 2 && IsCp936Trail(at[1]) ? 2 : 1;
            ++units;
        }
        return units;
    }

private:
    // A table without glibc's part, should iconv lack CP936 or map it in a
    // way the table cannot hold, still has ASCII and the private-use part.
    static std::unique_ptr<Cp936Table> Build() {
        auto table = std::make_unique<Cp936Table>();
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        const bool filled = cd != reinterpret_cast<iconv_t>(-1) && table->Fill(cd);
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        if (!filled) table = std::make_unique<Cp936Table>();
        table->AddPrivateUse();
        return table;
    }

    void AddPrivateUse() {
        if (pairs_.empty()) pairs_.assign(128 * 256, u'?');
        for (const PrivateUseRun& run : Cp936PrivateUseRuns()) {
            for (std::uint16_t k = 0; k < run.count; ++k) {
                const unsigned bytes = run.bytes + k;
                const auto unit = static_cast<char16_t>(run.first + k);
                if (bytes < 0x100) {
                    single_[bytes] = unit;
                } else {
                    lead_[bytes >> 8] = true;
                    pairs_[((bytes >> 8) - 0x80) * 256 + (bytes & 0xFF)] = unit;
                }
            }
        }
    }

    bool Fill(iconv_t cd) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in[1] = {static_cast<char>(b)};
            char16_t out[2];
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) {
                if (outLeft != sizeof out - 2 || IsSurrogate(out[0])) return false;
                single_[b] = out[0];
            } else if (errno == EINVAL) {
                lead_[b] = true;  // it needs a second byte
            } else {
                single_[b] = u'?';
            }
        }
        // Convert takes only 0x81..0xFE for lead bytes when it steps over a pair.
        if (lead_[0x80] || lead_[0xFF]) return false;
        // Every pair of a lead byte and a trail byte, in one conversion per
        // lead byte that restarts after each pair iconv refuses; any other
        // byte after a lead byte is refused with the lead byte alone.
        pairs_.assign(128 * 256, u'?');
        for (int b = 0x81; b <= 0xFE; ++b) {
            if (!lead_[b]) continue;
            std::string in;
            std::vector<unsigned char> trails;
            for (int t = 0; t <= 0xFF; ++t) {
                if (!IsCp936Trail(static_cast<unsigned char>(t))) continue;
                in += static_cast<char>(b);
                in += static_cast<char>(t);
                trails.push_back(static_cast<unsigned char>(t));
            }
            std::vector<char16_t> out(trails.size());
            size_t pair = 0;
            while (pair < trails.size()) {
                char* inPtr = in.data() + 2 * pair;
                size_t inLeft = in.size() - 2 * pair;
                char* outPtr = reinterpret_cast<char*>(out.data());
                size_t outLeft = out.size() * sizeof(char16_t);
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
                const int error = errno;
                const size_t consumed = in.size() - 2 * pair - inLeft;
                const size_t produced = out.size() - outLeft / sizeof(char16_t);
                // One unit per pair, stopping only between pairs.
                if (consumed % 2 != 0 || produced != consumed / 2) return false;
                for (size_t k = 0; k < produced; ++k) {
                    if (IsSurrogate(out[k])) return false;
                    pairs_[(b - 0x80) * 256 + trails[pair + k]] = out[k];
                }
                pair += produced;
                if (rc != static_cast<size_t>(-1)) break;
                if (error != EILSEQ) return false;
                ++pair;  // refused: stays '?'
            }
        }
        return true;
    }

    std::array<char16_t, 256> single_{};  // the unit of a byte that is no lead byte ('?': none)
    std::array<bool, 256> lead_{};
    std::vector<char16_t> pairs_;  // (lead - 0x80) * 256 + trail: the unit, '?' when none
};

// A text of megabytes (a whole page) is decoded in slices on several threads,
// so that its conversion is not the slowest step of its analysis.
constexpr std::size_t kSliceBytes = 2 * 1024 * 1024;
constexpr unsigned kMaxSlices = 4;

// Runs work(k) for k = 0 .. count - 1, all but the first on threads of their
// own (or here, should a thread not start), and waits for all of them.
template <typename Work>
void RunSlices(std::size_t count, const Work& work) {
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    for (; started < count; ++started) {
        try {
            helpers.emplace_back(work, started);
        } catch (const std::system_error&) {
            break;
        }
    }
    for (std::size_t k = started; k < count; ++k) work(k);
    work(0);
    for (std::thread& helper : helpers) helper.join();
}

// Decodes `gbk` into `out` in slices: each slice is counted, then decoded at
// its place, both on several threads. A slice ends just after a byte below
// 0x40, which is neither a lead byte nor a trail byte, so that a character
// starts there whatever came before it: the slices together decode exactly as
// the whole text would.
std::size_t DecodeInSlices(const Cp936Table& table, std::string_view gbk, char16_t* out) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxSlices);
    const std::size_t wanted = std::min(threads, gbk.size() / kSliceBytes);
    std::vector<std::size_t> bounds{0};
    for (std::size_t k = 1; k < wanted; ++k) {
        std::size_t at = std::max(bounds.back(), gbk.size() * k / wanted);
        const std::size_t limit = std::min(gbk.size(), at + kSliceBytes / 2);
        while (at < limit && static_cast<unsigned char>(gbk[at]) >= 0x40) ++at;
        if (at + 1 < limit) bounds.push_back(at + 1);  // else no place to cut: a longer slice
    }
    bounds.push_back(gbk.size());
    const std::size_t slices = bounds.size() - 1;
    if (slices < 2) return table.Decode(gbk, out);
    auto slice = [&](std::size_t k) { return gbk.substr(bounds[k], bounds[k + 1] - bounds[k]); };

    std::vector<std::size_t> offsets(slices + 1, 0);
    RunSlices(slices, [&](std::size_t k) { offsets[k + 1] = table.Count(slice(k)); });
    for (std::size_t k = 0; k < slices; ++k) offsets[k + 1] += offsets[k];
    RunSlices(slices, [&](std::size_t k) { table.Decode(slice(k), out + offsets[k]); });
    return offsets[slices];
}

// Writes into room made beforehand, for Cp936Writer.
class BufferSink {
public:
    explicit BufferSink(char* at) : at_(at) {}
    void Byte(char byte) { *at_++ = byte; }
    void Back(std::size_t count) { at_ -= count; }
    char* End() const { return at_; }

private:
    char* at_;
};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls put(code point) for each character of `utf16`, and bad() for each
// lone surrogate.
template <typename Put, typename Bad>
void ForEachUtf16(std::u16string_view utf16, const Put& put, const Bad& bad) {
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[++i] - 0xDC00));
        } else if (IsSurrogate(unit)) {
            bad();
        } else {
            put(unit);
        }
    }
}

// Cuts `out` to the `used` bytes written into its room; a text of megabytes
// also gives back the room no byte filled.
void KeepWritten(std::string& out, std::size_t used) {
    out.resize(used);
    if (out.capacity() - used > 64 * 1024) out.shrink_to_fit();
}

// Writes the UTF-8 bytes of `c` at `out` (room for 4); yields the end.
char* PutUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

std::u16string Cp936ToUtf16(std::string_view gbk) {
    std::u16string units(gbk.size(), u'\0');
    units.resize(Cp936ToUtf16(gbk, units.data()));
    return units;
}

std::size_t Cp936ToUtf16(std::string_view gbk, char16_t* out) {
    const Cp936Table& table = Cp936Table::Get();
    return gbk.size() >= 2 * kSliceBytes ? DecodeInSlices(table, gbk, out) : table.Decode(gbk, out);
}

std::size_t Cp936UnitCount(std::string_view gbk) { return Cp936Table::Get().Count(gbk); }

std::size_t Cp936CharacterLength(std::string_view gbk) {
    return gbk.empty() ? 0 : Cp936Table::Get().CharacterLength(gbk);
}

Text Utf16ToCp936(std::u16string_view utf16) {
    Text out(utf16.size() * 2, '\0');  // at most two bytes per unit
    BufferSink sink(out.data());
    Cp936Writer writer(Cp936Encoder::Get(), sink);
    ForEachUtf16(
        utf16, [&](char32_t c) { writer.Put(c); }, [&] { writer.Replacement(); });
    KeepWritten(out, static_cast<std::size_t>(sink.End() - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out(utf16.size() * 3, '\0');  // at most three bytes per unit
    char* at = out.data();
    ForEachUtf16(
        utf16, [&](char32_t c) { at = PutUtf8(at, c); }, [&] { at = PutUtf8(at, 0xFFFD); });
    KeepWritten(out, static_cast<std::size_t>(at - out.data()));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        const Utf8Step step = DecodeUtf8Step(at, left);
        const char32_t c = step.valid ? step.c : 0xFFFD;
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        at += step.length;
        left -= step.length;
    }
    return out;
}

std::string Cp936ToUtf8(std::string_view gbk) {
    // Code page 936 keeps ASCII as it is, and so does UTF-8.
    if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(gbk);
    }
    return Utf16ToUtf8(Cp936ToUtf16(gbk));
}

Text Utf8ToCp936(std::string_view utf8) {
    Text out(utf8.size(), '\0');  // a character never takes more bytes than in UTF-8
    BufferSink sink(out.data());
    Cp936Writer writer(Cp936Encoder::Get(), sink);
    const auto* at = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t left = utf8.size();
    while (left > 0) {
        const Utf8Step step = DecodeUtf8Step(at, left);
        if (step.valid) {
            writer.Put(step.c);
        } else {
            writer.Replacement();
        }
        at += step.length;
        left -= step.length;
    }
    KeepWritten(out, static_cast<std::size_t>(sink.End() - out.data()));
    return out;
}

}  // namespace ardelon::platform
