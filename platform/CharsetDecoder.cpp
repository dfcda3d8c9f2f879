// SPDX-License-Identifier: MIT
#include "platform/CharsetDecoder.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

}  // namespace

std::optional<Text> DecodeToCp936(std::string_view bytes, std::string_view charset) {
    if (!IsPlainName(charset)) return std::nullopt;
    std::string name(charset);
    std::string lower = Lower(charset);
    for (const Alias& alias : kAliases) {
        if (alias.windowsName == lower) name = alias.iconvName;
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
