// SPDX-License-Identifier: MIT
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace ardelon::platform {
namespace {

// One iconv conversion from `from` to `to`. On an input sequence the target
// cannot take (or the source does not allow), `replacement` is written and
// the input advances by `inputStep` bytes, so a bad byte never stops the text.
std::string Convert(std::string_view input, const char* from, const char* to, std::string_view replacement,
                    size_t inputStep) {
    std::string output;
    if (input.empty()) return output;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return output;

    output.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    size_t written = 0;
    while (inLeft > 0) {
        char* out = output.data() + written;
        size_t outLeft = output.size() - written;
        size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        written = output.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
        } else if (errno == EILSEQ || errno == EINVAL) {
            // EINVAL: an incomplete sequence at the end of the input.
            if (output.size() - written < replacement.size()) output.resize(output.size() * 2);
            std::memcpy(output.data() + written, replacement.data(), replacement.size());
            written += replacement.size();
            size_t step = inputStep < inLeft ? inputStep : inLeft;
            in += step;
            inLeft -= step;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        } else {
            break;
        }
    }
    output.resize(written);
    iconv_close(cd);
    return output;
}

constexpr std::string_view kQuestionMarkUtf16{"?\0", 2};

}  // namespace

std::u16string Cp936ToUtf16(std::string_view gbk) {
    std::string bytes = Convert(gbk, "CP936", "UTF-16LE", kQuestionMarkUtf16, 1);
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
    return Convert(bytes, "UTF-16LE", "CP936", "?", 2);
}

std::string Cp936ToUtf8(std::string_view gbk) { return Convert(gbk, "CP936", "UTF-8", "?", 1); }

Text Utf8ToCp936(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP936", "?", 1); }

}  // namespace ardelon::platform
