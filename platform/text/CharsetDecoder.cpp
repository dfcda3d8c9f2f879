// SPDX-License-Identifier: MIT
#include "platform/text/CharsetDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text/Cp936Encoder.h"
#include "platform/text/GbPairs.h"
#include "platform/text/Utf8Check.h"
#include "platform/text/Utf8Decode.h"

namespace ardelon::platform {
namespace {

// Windows character-set names that iconv lacks or reads differently, with the
// iconv name of the code page Windows uses for them.
struct Alias {
    std::string_view windowsName;
    const char* iconvName;
};
constexpr Alias kAliases[] = {
    {"gb2312", "CP936"},         {"csgb2312", "CP936"},   {"gb_2312-80", "CP936"},        {"x-gbk", "CP936"},
    {"x-cp20936", "GB2312"},     {"unicode", "UTF-16LE"}, {"utf-16", "UTF-16LE"},         {"unicodefffe", "UTF-16BE"},
    {"ks_c_5601-1987", "CP949"}, {"euc-kr", "CP949"},     {"shift_jis", "CP932"},         {"x-sjis", "CP932"},
    {"x-euc-jp", "EUC-JP"},      {"big5", "CP950"},       {"iso-8859-8-i", "ISO-8859-8"},
};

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
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == ':';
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

// Where code page 936 bytes go: over the UTF-8 bytes they come from, or
// onto the end of a text.
class InPlace {
public:
    explicit InPlace(char* out) : out_(out) {}
    // Eight bytes already read into a word, so an overlap does no harm.
    void Word(std::uint64_t word) {
        std::memcpy(out_, &word, 8);
        out_ += 8;
    }
    void Byte(char byte) { *out_++ = byte; }
    void Back(std::size_t count) { out_ -= count; }
    char* End() const { return out_; }

private:
    char* out_;
};

class Appending {
public:
    explicit Appending(Text& out) : out_(&out) {}
    void Word(std::uint64_t word) { out_->append(reinterpret_cast<const char*>(&word), 8); }
    void Byte(char byte) { *out_ += byte; }
    void Back(std::size_t count) { out_->resize(out_->size() - count); }

private:
    Text* out_;
};

// UTF-8, the set pages declare most, without iconv's two passes over a page
// that may be megabytes, and over its own bytes: a character never takes more
// bytes in code page 936 than in UTF-8, nor does a composition of two.
// "?" for each maximal subpart of an ill-formed sequence (Utf8Decode.h), the
// first character dropped when it is a byte order mark, the end at a zero
// character.
void DecodeUtf8InPlace(Text& text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    InPlace sink(text.data());
    Cp936Writer writer(Cp936Encoder::Get(), sink);
    bool first = true;
    while (at < end) {
        // Plain ASCII, eight bytes at a time while it lasts and holds no zero.
        const unsigned char* const runStart = at;
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            const bool ascii = (word & 0x8080808080808080ull) == 0;
            const bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
            if (!ascii || zero) break;
            sink.Word(word);
            at += 8;
        }
        if (at != runStart) {
            writer.WroteAscii(static_cast<char>(at[-1]));
            first = false;
            if (at == end) break;
        }
        const Utf8Step step = DecodeUtf8Step(at, static_cast<std::size_t>(end - at));
        at += step.length;
        if (!step.valid) {
            writer.Replacement();
        } else if (step.c == 0) {
            break;  // the text ends at a zero character
        } else if (!(first && step.c == kByteOrderMark)) {
            writer.Put(step.c);
        }
        first = false;
    }
    text.resize(static_cast<std::size_t>(sink.End() - text.data()));
}

// How many bytes one character takes in the double-byte and multi-byte sets,
// so that a character the converter's table lacks becomes one "?" and its
// later bytes are not read as characters of their own (big5 8140 is "?", not
// "?@"). The ranges are those of the sets' byte structure.
struct ByteRange {
    unsigned char low;
    unsigned char high;
};
struct DoubleByteSet {
    std::string_view iconvName;  // lower case
    std::array<ByteRange, 2> leads;
    std::array<ByteRange, 3> trails;
};
constexpr ByteRange kNoRange{1, 0};
constexpr DoubleByteSet kDoubleByteSets[] = {
    {"cp950", {{{0x81, 0xFE}, kNoRange}}, {{{0x40, 0x7E}, {0xA1, 0xFE}, kNoRange}}},
    {"big5", {{{0x81, 0xFE}, kNoRange}}, {{{0x40, 0x7E}, {0xA1, 0xFE}, kNoRange}}},
    {"big5-hkscs", {{{0x81, 0xFE}, kNoRange}}, {{{0x40, 0x7E}, {0xA1, 0xFE}, kNoRange}}},
    {"cp949", {{{0x81, 0xFE}, kNoRange}}, {{{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}}},
    {"euc-kr", {{{0xA1, 0xFE}, kNoRange}}, {{{0xA1, 0xFE}, kNoRange, kNoRange}}},
    {"gb2312", {{{0xA1, 0xFE}, kNoRange}}, {{{0xA1, 0xFE}, kNoRange, kNoRange}}},
    {"cp932", {{{0x81, 0x9F}, {0xE0, 0xFC}}}, {{{0x40, 0x7E}, {0x80, 0xFC}, kNoRange}}},
    {"shift_jis", {{{0x81, 0x9F}, {0xE0, 0xFC}}}, {{{0x40, 0x7E}, {0x80, 0xFC}, kNoRange}}},
};

template <std::size_t N>
bool InRanges(unsigned char byte, const std::array<ByteRange, N>& ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [byte](ByteRange r) { return byte >= r.low && byte <= r.high; });
}

bool In(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The number of bytes of the character at `at` (with `left` bytes from there)
// in the set iconv knows as `lowerName`: 1 where the bytes form no character
// of the set's structure, and in sets of one byte per character.
std::size_t CharacterLength(const std::string& lowerName, const unsigned char* at, std::size_t left) {
    auto has = [left](std::size_t n) { return left >= n; };
    // Pages labelled GBK often hold GB18030: a four-byte character is one
    // character there too.
    if (lowerName == "gb18030" || lowerName == "cp936" || lowerName == "gbk") {
        if (!In(at[0], 0x81, 0xFE) || !has(2)) return 1;
        if (In(at[1], 0x30, 0x39)) return has(4) && In(at[2], 0x81, 0xFE) && In(at[3], 0x30, 0x39) ? 4 : 1;
        return In(at[1], 0x40, 0x7E) || In(at[1], 0x80, 0xFE) ? 2 : 1;
    }
    if (lowerName == "euc-jp") {
        if (at[0] == 0x8E) return has(2) && In(at[1], 0xA1, 0xDF) ? 2 : 1;
        if (at[0] == 0x8F) return has(3) && In(at[1], 0xA1, 0xFE) && In(at[2], 0xA1, 0xFE) ? 3 : 1;
        return In(at[0], 0xA1, 0xFE) && has(2) && In(at[1], 0xA1, 0xFE) ? 2 : 1;
    }
    if (lowerName == "utf-8") return DecodeUtf8Step(at, left).length;
    if (lowerName == "utf-16le" || lowerName == "utf-16be") {
        const std::size_t high = lowerName == "utf-16le" ? 1 : 0;
        const bool pair = has(4) && In(at[high], 0xD8, 0xDB) && In(at[2 + high], 0xDC, 0xDF);
        return pair ? 4 : std::min<std::size_t>(left, 2);
    }
    for (const DoubleByteSet& set : kDoubleByteSets) {
        if (set.iconvName != lowerName) continue;
        return InRanges(at[0], set.leads) && has(2) && InRanges(at[1], set.trails) ? 2 : 1;
    }
    return 1;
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

}  // namespace

bool DecodeToCp936InPlace(Text& text, std::string_view charset) {
    const std::optional<std::string> name = IconvName(charset);
    if (!name) return false;
    if (IsUtf8Name(Lower(*name))) {
        DecodeUtf8InPlace(text);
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
    if (IsUtf8Name(Lower(name))) {
        Text text(bytes);
        DecodeUtf8InPlace(text);
        return text;
    }
    Iconv toUnicode("UTF-32LE", name.c_str());
    if (!toUnicode.ok()) return std::nullopt;
    const std::string lowerName = Lower(name);

    // Source bytes -> code points, a chunk at a time -> code page 936.
    Text out;
    out.reserve(bytes.size());
    Appending sink(out);
    Cp936Writer writer(Cp936Encoder::Get(), sink);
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
        const int error = errno;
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
        for (const char32_t* c = units; c < zero; ++c) writer.Put(*c);
        if (zero != units + count) break;

        if (rc == static_cast<std::size_t>(-1) && (error == EILSEQ || error == EINVAL) && inLeft > 0) {
            // A character the set's table lacks, bytes that start none, or a
            // character cut off at the end: one "?".
            const auto* at = reinterpret_cast<const unsigned char*>(in);
            const std::size_t step = error == EINVAL ? inLeft : CharacterLength(lowerName, at, inLeft);
            writer.Replacement();
            first = false;
            in += step;
            inLeft -= step;
            iconv(toUnicode.get(), nullptr, nullptr, nullptr, nullptr);
        } else if (rc == static_cast<std::size_t>(-1) && error != E2BIG) {
            flushed = true;  // nothing more can be read
        }
    }
    return out;
}

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr std::string_view kByteOrderMarkUtf8 = "\xEF\xBB\xBF";

// UTF-8 as it came, up to its first zero byte and without its byte order
// mark, each maximal subpart of an ill-formed sequence one U+FFFD. Valid
// pages, the rule, take one check and one copy.
Utf8Text CleanUtf8(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
    if (bytes.substr(0, kByteOrderMarkUtf8.size()) == kByteOrderMarkUtf8)
        bytes.remove_prefix(kByteOrderMarkUtf8.size());
    const std::size_t wellFormed = WellFormedUtf8Length(bytes);
    if (wellFormed == bytes.size()) return Utf8Text{std::string(bytes)};
    Utf8Text out{std::string(bytes.substr(0, wellFormed))};
    out.bytes.reserve(bytes.size() + 16);
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* const end = at + bytes.size();
    for (const uint8_t* p = at + wellFormed; p < end;) {
        const Utf8Step step = DecodeUtf8Step(p, static_cast<std::size_t>(end - p));
        if (step.valid) {
            out.bytes.append(reinterpret_cast<const char*>(p), step.length);
        } else {
            out.bytes += kReplacementUtf8;
        }
        p += step.length;
    }
    return out;
}

// iconv's decoding into UTF-8 as a browser decodes a page, a round at a
// time: bytes that form no character one U+FFFD each (0x80 the euro sign in
// the GB encodings), the byte order mark at the start dropped, the end at a
// zero character. Another reader may take over the bytes between two rounds.
class IconvRounds {
public:
    IconvRounds(iconv_t cd, const WebEncoding& encoding, std::string_view bytes)
        : cd_(cd),
          gb_(encoding.IsGbFamily()),
          lowerName_(Lower(encoding.iconvName)),
          in_(const_cast<char*>(bytes.data())),
          inLeft_(bytes.size()) {}

    // Converts from where the last round ended into `chunk` (room for a
    // character at least), handing what it makes to `put`; false once the
    // text has ended.
    template <typename Put>
    bool Round(std::string& chunk, const Put& put) {
        if (flushed_) return false;
        char* outPtr = chunk.data();
        std::size_t outLeft = chunk.size();
        std::size_t rc;
        if (inLeft_ > 0) {
            rc = iconv(cd_, &in_, &inLeft_, &outPtr, &outLeft);
        } else {
            rc = iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);  // shift sequences
            flushed_ = true;
        }
        const int error = errno;
        std::string_view made(chunk.data(), chunk.size() - outLeft);
        if (first_ && !made.empty()) {
            first_ = false;
            if (made.substr(0, kByteOrderMarkUtf8.size()) == kByteOrderMarkUtf8) {
                made.remove_prefix(kByteOrderMarkUtf8.size());
            }
        }
        const std::size_t zero = made.find('\0');
        put(made.substr(0, zero));
        if (zero != std::string_view::npos) {
            flushed_ = true;
            return false;
        }
        if (rc == static_cast<std::size_t>(-1) && (error == EILSEQ || error == EINVAL) && inLeft_ > 0) {
            const auto* at = reinterpret_cast<const unsigned char*>(in_);
            const bool euro = gb_ && at[0] == 0x80;
            const std::size_t step = error == EINVAL ? inLeft_ : CharacterLength(lowerName_, at, inLeft_);
            put(euro ? kEuroUtf8 : kReplacementUtf8);
            first_ = false;
            in_ += step;
            inLeft_ -= step;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        } else if (rc == static_cast<std::size_t>(-1) && error != E2BIG) {
            flushed_ = true;  // nothing more can be read
        }
        return !flushed_;
    }

    // The bytes not yet read.
    std::string_view Left() const { return {in_, inLeft_}; }
    // Steps over `count` bytes that another reader decoded into characters.
    void Decoded(std::size_t count) {
        in_ += count;
        inLeft_ -= count;
        first_ = false;
    }

private:
    const iconv_t cd_;
    const bool gb_;
    const std::string lowerName_;
    char* in_;
    std::size_t inLeft_;
    bool first_ = true;
    bool flushed_ = false;
};

// The room of a text being written at its end, made a block at a time just
// ahead of the writes (a string's new room is zeroed first).
class TextRoom {
public:
    explicit TextRoom(std::string& out) : out_(out), written_(out.size()) {}
    ~TextRoom() { out_.resize(written_); }
    TextRoom(const TextRoom&) = delete;
    TextRoom& operator=(const TextRoom&) = delete;

    // Room for `bytes` more at the end, which Wrote then counts.
    char* Ahead(std::size_t bytes) {
        if (out_.size() - written_ < bytes) out_.resize(written_ + std::max(bytes, kBlock));
        return out_.data() + written_;
    }
    void Wrote(std::size_t bytes) { written_ += bytes; }
    void Append(std::string_view bytes) {
        std::memcpy(Ahead(bytes.size()), bytes.data(), bytes.size());
        Wrote(bytes.size());
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;
    std::string& out_;
    std::size_t written_;
};

// GBK and gb18030 through iconv's own two-byte table: ASCII and the pairs
// there are written at once, anything else (four-byte characters, bytes that
// form none, 0x80) goes through iconv as before, a few bytes at a time.
void DecodeGbPairs(const GbPairs& pairs, IconvRounds& rounds, Utf8Text& out) {
    TextRoom room(out.bytes);
    auto put = [&room](std::string_view made) { room.Append(made); };
    std::string fewer(16, '\0');
    for (;;) {
        const std::string_view left = rounds.Left();
        const auto* at = reinterpret_cast<const unsigned char*>(left.data());
        const unsigned char* const end = at + left.size();
        const unsigned char* const start = at;
        constexpr std::size_t kStretch = 4096;
        while (at < end) {
            const std::size_t stretch = std::min<std::size_t>(static_cast<std::size_t>(end - at), kStretch);
            char* const to = room.Ahead(2 * stretch + 4);
            char* write = to;
            const unsigned char* const stop = at + stretch;
            while (at < stop) {
                // Plain ASCII, eight bytes at a time while it lasts and holds no zero.
                if (stop - at >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, at, 8);
                    const bool ascii = (word & 0x8080808080808080ull) == 0;
                    const bool zero = ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
                    if (ascii && !zero) {
                        std::memcpy(write, at, 8);
                        write += 8;
                        at += 8;
                        continue;
                    }
                }
                const unsigned char b = *at;
                if (b != 0 && b < 0x80) {
                    *write++ = static_cast<char>(b);
                    ++at;
                    continue;
                }
                // A pair of up to 4 bytes from 2: within the room of the stretch.
                const std::size_t made = b != 0 && at + 1 < end ? pairs.Put(b, at[1], write) : 0;
                if (made == 0) break;
                write += made;
                at += 2;
            }
            room.Wrote(static_cast<std::size_t>(write - to));
            if (at < stop) break;
        }
        if (at != start) rounds.Decoded(static_cast<std::size_t>(at - start));
        if (at == end) break;
        if (!rounds.Round(fewer, put)) return;
    }
    while (rounds.Round(fewer, put)) {
    }
}

}  // namespace

bool DecodesToItself(std::string_view bytes, const WebEncoding& encoding) {
    if (bytes.find('\0') != std::string_view::npos) return false;
    if (encoding.IsGbFamily()) return AsciiPrefixLength(bytes) == bytes.size();
    return encoding.IsUtf8() && bytes.substr(0, kByteOrderMarkUtf8.size()) != kByteOrderMarkUtf8 &&
           WellFormedUtf8Length(bytes) == bytes.size();
}

Utf8Text DecodeToUtf8(std::string_view bytes, const WebEncoding& encoding) {
    if (encoding.IsUtf8()) return CleanUtf8(bytes);
    Iconv toUtf8("UTF-8", encoding.iconvName);
    Utf8Text out;
    if (!toUtf8.ok()) return out;
    out.bytes.reserve(bytes.size() + bytes.size() / 2);
    IconvRounds rounds(toUtf8.get(), encoding, bytes);
    const GbPairs* pairs = std::string_view(encoding.iconvName) == "GB18030" ? GbPairs::Get() : nullptr;
    if (pairs) {
        DecodeGbPairs(*pairs, rounds, out);
        return out;
    }
    std::string chunk(kChunkUnits, '\0');
    while (rounds.Round(chunk, [&out](std::string_view made) { out.bytes.append(made); })) {
    }
    return out;
}

std::string EncodeQueryForUrl(std::string_view utf8, const WebEncoding& encoding) {
    std::string out;
    auto escape = [&out](unsigned char byte) {
        constexpr char kHex[] = "0123456789ABCDEF";
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            return;
        }
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    Iconv fromUtf8(encoding.IsUtf8() ? "UTF-8" : encoding.iconvName, "UTF-8");
    if (!fromUtf8.ok()) return out;
    std::string chunk(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    bool flushed = false;
    while (!flushed) {
        char* outPtr = chunk.data();
        std::size_t outLeft = chunk.size();
        std::size_t rc;
        if (inLeft > 0) {
            rc = iconv(fromUtf8.get(), &in, &inLeft, &outPtr, &outLeft);
        } else {
            rc = iconv(fromUtf8.get(), nullptr, nullptr, &outPtr, &outLeft);  // shift sequences
            flushed = true;
        }
        const int error = errno;
        for (const char* c = chunk.data(); c < outPtr; ++c) escape(static_cast<unsigned char>(*c));
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG || inLeft == 0) continue;
        const Utf8Step step = DecodeUtf8Step(reinterpret_cast<const unsigned char*>(in), inLeft);
        out += step.valid ? "%26%23" + std::to_string(static_cast<std::uint32_t>(step.c)) + "%3B" : std::string("%3F");
        in += step.length;
        inLeft -= step.length;
    }
    return out;
}

}  // namespace ardelon::platform
