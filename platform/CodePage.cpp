// SPDX-License-Identifier: MIT
#include "platform/CodePage.h"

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

namespace ardelon::platform {
namespace {

// Opening an iconv descriptor loads its converter and costs far more than a
// short conversion, and a descriptor may not be used by two threads at once:
// each thread keeps the ones it opened, reset before every use.
iconv_t ThreadDescriptor(const char* from, const char* to) {
    struct Entry {
        const char* from;
        const char* to;
        iconv_t cd;
    };
    struct Cache {
        std::vector<Entry> entries;
        ~Cache() {
            for (const Entry& e : entries) iconv_close(e.cd);
        }
    };
    thread_local Cache cache;
    for (const Entry& e : cache.entries) {
        if (std::strcmp(e.from, from) == 0 && std::strcmp(e.to, to) == 0) {
            iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
            return e.cd;
        }
    }
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) cache.entries.push_back({from, to, cd});
    return cd;
}

// The number of input bytes that one '?' stands for when iconv stops at `at`
// (with `left` bytes remaining): the whole character when the bytes there form
// one that the target cannot take, else one bad byte or code unit.
using BadLength = size_t (*)(const unsigned char* at, size_t left);

// One iconv conversion from `from` to `to`. On an input sequence the target
// cannot take (or the source does not allow), `replacement` is written and
// the input advances by `badLength` bytes, so a bad byte never stops the text.
// A sequence cut off at the end of the input becomes one replacement.
std::string Convert(std::string_view input, const char* from, const char* to, std::string_view replacement,
                    BadLength badLength) {
    std::string output;
    if (input.empty()) return output;
    iconv_t cd = ThreadDescriptor(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) return output;

    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t written = 0;
    while (inLeft > 0) {
        char* out = output.data() + written;
        size_t outLeft = output.size() - written;
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        written = output.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (error == E2BIG) {
            output.resize(output.size() * 2);
        } else if (error == EILSEQ || error == EINVAL) {
            if (output.size() - written < replacement.size()) output.resize(output.size() * 2);
            std::memcpy(output.data() + written, replacement.data(), replacement.size());
            written += replacement.size();
            const auto* at = reinterpret_cast<const unsigned char*>(in);
            const size_t step = error == EINVAL ? inLeft : std::min(inLeft, badLength(at, inLeft));
            in += step;
            inLeft -= step;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        } else {
            break;
        }
    }
    output.resize(written);
    return output;
}

// Code page 936: a lead byte with a valid trail byte is one character even
// when it has no Unicode mapping (the user-defined areas), so the next
// character keeps its alignment.
size_t BadCp936Length(const unsigned char* at, size_t left) {
    const bool lead = at[0] >= 0x81 && at[0] <= 0xFE;
    const bool trail = left >= 2 && at[1] >= 0x40 && at[1] <= 0xFE && at[1] != 0x7F;
    return lead && trail ? 2 : 1;
}

// UTF-16LE: a surrogate pair is one character, anything else one unit.
size_t BadUtf16Length(const unsigned char* at, size_t left) {
    if (left >= 4 && at[1] >= 0xD8 && at[1] <= 0xDB && at[3] >= 0xDC && at[3] <= 0xDF) return 4;
    return 2;
}

// UTF-8: a complete multi-byte sequence is one character, else one byte.
size_t BadUtf8Length(const unsigned char* at, size_t left) {
    const unsigned char b = at[0];
    const size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
    if (n > left) return 1;
    for (size_t k = 1; k < n; ++k) {
        if ((at[k] & 0xC0) != 0x80) return 1;
    }
    return n;
}

constexpr std::string_view kQuestionMarkUtf16{"?\0", 2};

bool IsCp936Trail(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

// A half of a surrogate pair: a table of single units must hold none, so that
// its output is always valid UTF-16.
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// Code page 936 to UTF-16 through a table. The table is filled once from iconv
// itself, so every byte and pair maps exactly as iconv maps it and anything
// iconv refuses becomes '?' as in Convert; decoding then takes no iconv call,
// which matters for pages of megabytes.
class Cp936Table {
public:
    // Null when iconv lacks the converter or maps in a way the table cannot hold.
    static const Cp936Table* Get() {
        static const std::unique_ptr<Cp936Table> table = Build();
        return table.get();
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
    static std::unique_ptr<Cp936Table> Build() {
        iconv_t cd = iconv_open("UTF-16LE", "CP936");
        if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
        auto table = std::make_unique<Cp936Table>();
        const bool built = table->Fill(cd);
        iconv_close(cd);
        return built ? std::move(table) : nullptr;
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

// UTF-16 units as the UTF-16LE bytes iconv takes.
std::string Utf16LeBytes(std::u16string_view utf16) {
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return bytes;
}

}  // namespace

std::u16string Cp936ToUtf16(std::string_view gbk) {
    std::u16string units(gbk.size(), u'\0');
    units.resize(Cp936ToUtf16(gbk, units.data()));
    return units;
}

std::size_t Cp936ToUtf16(std::string_view gbk, char16_t* out) {
    if (const Cp936Table* table = Cp936Table::Get()) {
        return gbk.size() >= 2 * kSliceBytes ? DecodeInSlices(*table, gbk, out) : table->Decode(gbk, out);
    }
    const std::string bytes = Convert(gbk, "CP936", "UTF-16LE", kQuestionMarkUtf16, BadCp936Length);
    const std::size_t count = bytes.size() / 2;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return count;
}

Text Utf16ToCp936(std::u16string_view utf16) {
    return Convert(Utf16LeBytes(utf16), "UTF-16LE", "CP936", "?", BadUtf16Length);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    return Convert(Utf16LeBytes(utf16), "UTF-16LE", "UTF-8", "\xEF\xBF\xBD", BadUtf16Length);
}

std::string Cp936ToUtf8(std::string_view gbk) { return Convert(gbk, "CP936", "UTF-8", "?", BadCp936Length); }

Text Utf8ToCp936(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP936", "?", BadUtf8Length); }

}  // namespace ardelon::platform
