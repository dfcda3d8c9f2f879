// SPDX-License-Identifier: MIT
#include "platform/CharsetDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// Windows character-set names that iconv lacks or reads differently, with the
// iconv name of the code page Windows uses for them.
struct Alias {
    std::string_view windowsName;
    const char* iconvName;
};
constexpr Alias kAliases[] = {
    {"gb2312", "CP936"},    {"csgb2312", "CP936"},       {"gb_2312-80", "CP936"},
    {"x-gbk", "CP936"},     {"x-cp20936", "GB2312"},     {"unicode", "UTF-16LE"},
    {"utf-16", "UTF-16LE"}, {"unicodefffe", "UTF-16BE"}, {"ks_c_5601-1987", "CP949"},
    {"euc-kr", "CP949"},    {"shift_jis", "CP932"},      {"x-sjis", "CP932"},
    {"x-euc-jp", "EUC-JP"}, {"big5", "CP950"},           {"iso-8859-8-i", "ISO-8859-8"},
};

constexpr char32_t kQuestionMark = U'?';
constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr std::size_t kChunkUnits = 64 * 1024;

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// iconv's own syntax ("//" suffixes, lists) must not slip in with a name.
bool IsPlainName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_' || c == '.' || c == ':';
    });
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Turns UTF-32LE code points into code page 936, "?" for each one it lacks.
void AppendCp936(iconv_t toCp936, const char32_t* units, std::size_t count, Text& out) {
    char* in = reinterpret_cast<char*>(const_cast<char32_t*>(units));
    std::size_t inLeft = count * sizeof(char32_t);
    while (inLeft > 0) {
        std::size_t start = out.size();
        out.resize(start + inLeft / 2 + 16);  // at most 2 bytes per code point
        char* outPtr = out.data() + start;
        std::size_t outLeft = out.size() - start;
        std::size_t rc = iconv(toCp936, &in, &inLeft, &outPtr, &outLeft);
        out.resize(out.size() - outLeft);
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ: a code point code page 936 cannot hold.
        out += '?';
        std::size_t step = std::min(inLeft, sizeof(char32_t));
        in += step;
        inLeft -= step;
    }
}

// What iconv's code page 936 encoder makes of each code point, asked once
// per code point of the Basic Multilingual Plane and kept (code points beyond
// it are asked each time); any thread may use it. Entries: 0 not asked yet,
// below 0x100 one byte, else a lead byte and a trail byte, or one of kNone,
// kNothing and kLonger.
class Cp936Encoder {
public:
    // Null when iconv lacks the converter.
    static Cp936Encoder* Get() {
        static const std::unique_ptr<Cp936Encoder> encoder = [] {
            auto made = std::make_unique<Cp936Encoder>();
            return made->cd_.ok() ? std::move(made) : nullptr;
        }();
        return encoder.get();
    }

    Cp936Encoder() : cd_("CP936", "UTF-32LE"), known_(new std::atomic<std::uint16_t>[0x10000]()) {}

    // No lead byte is 0xFF, so neither value is a pair.
    static constexpr std::uint16_t kNone = 0xFFFF;     // "?"
    static constexpr std::uint16_t kNothing = 0xFFFE;  // no byte at all (iconv drops tag characters, say)
    static constexpr std::uint16_t kLonger = 0xFFFD;   // more than two bytes: asked each time

    // The entries of the Basic Multilingual Plane, indexed by code point; an
    // entry still 0 is filled by Learn.
    const std::atomic<std::uint16_t>* Known() const { return known_.get(); }
    [[gnu::noinline]] std::uint16_t Learn(char32_t c) {
        const std::optional<std::string> bytes = Ask(c);
        std::uint16_t entry = kNone;
        if (bytes && bytes->empty()) entry = kNothing;
        if (bytes && bytes->size() == 1) entry = static_cast<unsigned char>((*bytes)[0]);
        if (bytes && bytes->size() == 2) {
            entry = static_cast<std::uint16_t>(static_cast<unsigned char>((*bytes)[0]) << 8 |
                                               static_cast<unsigned char>((*bytes)[1]));
        }
        if (bytes && bytes->size() > 2) entry = kLonger;
        known_[c].store(entry, std::memory_order_relaxed);
        return entry;
    }

    // iconv's bytes for `c`; none when it refuses it.
    std::optional<std::string> Ask(char32_t c) {
        std::lock_guard lock(mutex_);
        char in[4];
        std::memcpy(in, &c, sizeof in);
        char out[16];
        char* inPtr = in;
        char* outPtr = out;
        std::size_t inLeft = sizeof in;
        std::size_t outLeft = sizeof out;
        iconv(cd_.get(), nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            return std::nullopt;
        }
        return std::string(out, sizeof out - outLeft);
    }

private:
    std::mutex mutex_;  // for cd_
    Iconv cd_;
    std::unique_ptr<std::atomic<std::uint16_t>[]> known_;
};

// The length of the UTF-8 character at `at` (with `left` bytes from there),
// and its code point; 0 when the bytes there form none. Exactly the
// sequences iconv takes: no overlong forms, no surrogates, nothing beyond
// U+10FFFF.
std::size_t Utf8Character(const unsigned char* at, std::size_t left, char32_t& c) {
    const unsigned char b = at[0];
    auto continues = [at](std::size_t k) { return (at[k] & 0xC0) == 0x80; };
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        if (left < 2 || !continues(1)) return 0;
        c = (b & 0x1Fu) << 6 | (at[1] & 0x3Fu);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !continues(1) || !continues(2)) return 0;
        if ((b == 0xE0 && at[1] < 0xA0) || (b == 0xED && at[1] > 0x9F)) return 0;
        c = (b & 0x0Fu) << 12 | (at[1] & 0x3Fu) << 6 | (at[2] & 0x3Fu);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !continues(1) || !continues(2) || !continues(3)) return 0;
        if ((b == 0xF0 && at[1] < 0x90) || (b == 0xF4 && at[1] > 0x8F)) return 0;
        c = (b & 0x07u) << 18 | (at[1] & 0x3Fu) << 12 | (at[2] & 0x3Fu) << 6 | (at[3] & 0x3Fu);
        return 4;
    }
    return 0;
}

// Where code page 936 bytes go: over the UTF-8 bytes they come from, or
// onto the end of a text.
class InPlace {
public:
    explicit InPlace(char* out) : out_(out) {}
    // Whether `count` bytes fit before `next`, the first byte not yet read.
    bool Fits(std::size_t count, const unsigned char* next) const {
        return out_ + count <= reinterpret_cast<const char*>(next);
    }
    // Eight bytes already read into a word, so an overlap does no harm.
    void Word(std::uint64_t word) {
        std::memcpy(out_, &word, 8);
        out_ += 8;
    }
    void Byte(char byte) { *out_++ = byte; }
    void Bytes(const std::string& bytes) {
        std::memmove(out_, bytes.data(), bytes.size());
        out_ += bytes.size();
    }
    char* End() const { return out_; }

private:
    char* out_;
};

class Appending {
public:
    explicit Appending(Text& out) : out_(&out) {}
    bool Fits(std::size_t, const unsigned char*) const { return true; }
    void Word(std::uint64_t word) { out_->append(reinterpret_cast<const char*>(&word), 8); }
    void Byte(char byte) { *out_ += byte; }
    void Bytes(const std::string& bytes) { *out_ += bytes; }

private:
    Text* out_;
};

// Decodes UTF-8 from `at` to `end` into `sink`, as the general path below
// would: "?" for each byte that starts no character, the first character
// dropped when it is a byte order mark, the end at a zero character. Stops
// early before a character whose bytes do not fit; yields where it stopped.
template <typename Sink>
const unsigned char* DecodeUtf8(const unsigned char* at, const unsigned char* end, Cp936Encoder& encoder,
                                Sink& sinkOut, bool& firstOut) {
    // Local copies: the bytes written cannot alias them, so they stay in registers.
    Sink sink = sinkOut;
    bool first = firstOut;
    const std::atomic<std::uint16_t>* const known = encoder.Known();
    auto finish = [&](const unsigned char* stopped) {
        sinkOut = sink;
        firstOut = first;
        return stopped;
    };
    while (at < end) {
        // Plain ASCII, eight bytes at a time while it lasts and holds no zero.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            const bool ascii = (word & 0x8080808080808080ull) == 0;
            const bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
            if (!ascii || zero) break;
            sink.Word(word);
            at += 8;
            first = false;
        }
        if (at == end) break;
        char32_t c = 0;
        const std::size_t length = Utf8Character(at, static_cast<std::size_t>(end - at), c);
        if (length == 0) {
            sink.Byte('?');  // a byte that starts no character, or a cut-off one
            ++at;
            first = false;
            continue;
        }
        if (c == 0) return finish(end);  // the text ends at a zero character
        const bool dropped = first && c == kByteOrderMark;
        first = false;
        if (dropped) {
            at += length;
            continue;
        }
        if (c < 0x80) {
            sink.Byte(static_cast<char>(c));
            ++at;
            continue;
        }
        std::uint16_t entry = Cp936Encoder::kLonger;  // beyond the plane: asked each time
        if (c <= 0xFFFF) {
            entry = known[c].load(std::memory_order_relaxed);
            if (entry == 0) entry = encoder.Learn(c);
        }
        if (entry != Cp936Encoder::kLonger) {
            // One or two bytes: never more than the character had in UTF-8.
            if (entry == Cp936Encoder::kNone) {
                sink.Byte('?');
            } else if (entry == Cp936Encoder::kNothing) {
            } else if (entry < 0x100) {
                sink.Byte(static_cast<char>(entry));
            } else {
                sink.Byte(static_cast<char>(entry >> 8));
                sink.Byte(static_cast<char>(entry & 0xFF));
            }
            at += length;
        } else {
            const std::optional<std::string> bytes = encoder.Ask(c);
            const std::string written = bytes ? *bytes : std::string("?");
            if (!sink.Fits(written.size(), at + length)) return finish(at);
            sink.Bytes(written);
            at += length;
        }
    }
    return finish(end);
}

// UTF-8, the set pages declare most, without iconv's two passes over a page
// that may be megabytes, and over its own bytes: a character never takes more
// bytes in code page 936 than in UTF-8. Should iconv ever make more of one,
// the rest is decoded from a copy.
void DecodeUtf8InPlace(Text& text, Cp936Encoder& encoder) {
    auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = begin + text.size();
    InPlace inPlace(text.data());
    bool first = true;
    const unsigned char* stopped = DecodeUtf8(begin, end, encoder, inPlace, first);
    if (stopped == end) {
        text.resize(static_cast<std::size_t>(inPlace.End() - text.data()));
        return;
    }
    const std::string rest(reinterpret_cast<const char*>(stopped), static_cast<std::size_t>(end - stopped));
    text.resize(static_cast<std::size_t>(inPlace.End() - text.data()));
    Appending appending(text);
    const auto* restBegin = reinterpret_cast<const unsigned char*>(rest.data());
    DecodeUtf8(restBegin, restBegin + rest.size(), encoder, appending, first);
}

bool IsUtf8Name(std::string_view lower) { return lower == "utf-8" || lower == "utf8"; }

// The name to hand iconv for a declared character set; none for a name that
// could carry iconv's own syntax.
std::optional<std::string> IconvName(std::string_view charset) {
    if (!IsPlainName(charset)) return std::nullopt;
    std::string name(charset);
    const std::string lower = Lower(charset);
    for (const Alias& alias : kAliases) {
        if (alias.windowsName == lower) name = alias.iconvName;
    }
    return name;
}

// The encoder for the UTF-8 path, when `name` is UTF-8 and iconv has code page 936.
Cp936Encoder* Utf8Path(const std::string& name) {
    return IsUtf8Name(Lower(name)) ? Cp936Encoder::Get() : nullptr;
}

}  // namespace

bool DecodeToCp936InPlace(Text& text, std::string_view charset) {
    const std::optional<std::string> name = IconvName(charset);
    if (!name) return false;
    if (Cp936Encoder* encoder = Utf8Path(*name)) {
        DecodeUtf8InPlace(text, *encoder);
        return true;
    }
    std::optional<Text> decoded = DecodeToCp936(text, charset);
    if (!decoded) return false;
    text = std::move(*decoded);
    return true;
}

std::optional<Text> DecodeToCp936(std::string_view bytes, std::string_view charset) {
    const std::optional<std::string> resolved = IconvName(charset);
    if (!resolved) return std::nullopt;
    const std::string& name = *resolved;
    if (Cp936Encoder* encoder = Utf8Path(name)) {
        Text text(bytes);
        DecodeUtf8InPlace(text, *encoder);
        return text;
    }
    Iconv toUnicode("UTF-32LE", name.c_str());
    if (!toUnicode.ok()) return std::nullopt;
    Iconv toCp936("CP936", "UTF-32LE");
    if (!toCp936.ok()) return std::nullopt;

    // Source bytes -> code points, a chunk at a time -> code page 936.
    Text out;
    out.reserve(bytes.size());
    std::vector<char32_t> chunk(kChunkUnits);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    bool first = true;
    bool flushed = false;
    while (!flushed) {
        char* outPtr = reinterpret_cast<char*>(chunk.data());
        std::size_t outLeft = chunk.size() * sizeof(char32_t);
        std::size_t rc;
        if (inLeft > 0) {
            rc = iconv(toUnicode.get(), &in, &inLeft, &outPtr, &outLeft);
        } else {
            rc = iconv(toUnicode.get(), nullptr, nullptr, &outPtr, &outLeft);  // shift sequences
            flushed = true;
        }
        if (rc == static_cast<std::size_t>(-1) && (errno == EILSEQ || errno == EINVAL) && inLeft > 0 &&
            outLeft >= sizeof(char32_t)) {
            // A byte that starts no character (or a cut-off one at the end).
            std::memcpy(outPtr, &kQuestionMark, sizeof(char32_t));
            outPtr += sizeof(char32_t);
            outLeft -= sizeof(char32_t);
            ++in;
            --inLeft;
        } else if (rc == static_cast<std::size_t>(-1) && errno != E2BIG && errno != EILSEQ &&
                   errno != EINVAL) {
            flushed = true;  // nothing more can be read
        }
        std::size_t count = chunk.size() - outLeft / sizeof(char32_t);
        const char32_t* units = chunk.data();
        if (first && count > 0) {
            first = false;
            if (units[0] == kByteOrderMark) {
                ++units;
                --count;
            }
        }
        const char32_t* zero = std::find(units, units + count, U'\0');
        bool ended = zero != units + count;
        AppendCp936(toCp936.get(), units, static_cast<std::size_t>(zero - units), out);
        if (ended) break;
    }
    return out;
}

}  // namespace ardelon::platform
