// SPDX-License-Identifier: MIT
#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

}  // namespace

std::u16string Cp936ToUtf16(std::string_view gbk) {
    std::string bytes = Convert(gbk, "CP936", "UTF-16LE", kQuestionMarkUtf16, BadCp936Length);
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return units;
}

Text Utf16ToCp936(std::u16string_view utf16) {
    std::string bytes(utf16.size() * 2, '\0');
    for (size_t i = 0; i < utf16.size(); ++i) {
        bytes[2 * i] = static_cast<char>(utf16[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(utf16[i] >> 8);
    }
    return Convert(bytes, "UTF-16LE", "CP936", "?", BadUtf16Length);
}

std::string Cp936ToUtf8(std::string_view gbk) { return Convert(gbk, "CP936", "UTF-8", "?", BadCp936Length); }

Text Utf8ToCp936(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP936", "?", BadUtf8Length); }

}  // namespace ardelon::platform
