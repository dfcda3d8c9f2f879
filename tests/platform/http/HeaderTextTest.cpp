// SPDX-License-Identifier: MIT
// The small parsers that need no socket: transfer codings of a header value,
// and an address made fit for the wire.
#include <gtest/gtest.h>

#include <string>

#include "platform/http/HeaderText.h"
#include "platform/http/UrlEncoding.h"

namespace ardelon::platform {
namespace {

// Only chunked is undone: the first other coding named refuses the response,
// whatever its case, its place in the list or the blanks around it.
TEST(HeaderText, TransferCodingsOtherThanChunkedAreNamed) {
    struct Case {
        const char* value;
        bool chunked;
        const char* refused;
    };
    const Case cases[] = {
        {"chunked", true, ""},
        {" CHUNKED\t", true, ""},
        {"gzip, chunked", true, "gzip"},
        {"chunked, gzip", true, "gzip"},
        {"deflate", false, "deflate"},
        {"x-compress ,\tgzip , chunked", true, "x-compress"},
        {"identity", false, "identity"},
        {",, chunked ,", true, ""},
        {"", false, ""},
        {"chunkedgzip", false, "chunkedgzip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TransferCodings codings = ReadTransferCodings(c.value);
        EXPECT_EQ(codings.chunked, c.chunked);
        EXPECT_EQ(codings.refused, c.refused);
    }
}

// As a browser sends an address: controls, space, non-ASCII bytes and
// " < > ` { } percent-encoded; "%" and the delimiters of a URL as written.
// UTF-8 of 中 from `echo -n 中 | xxd`: e4 b8 ad.
TEST(UrlEncoding, EncodesWhatABrowserEncodes) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"/a b.jpg", "/a%20b.jpg"},
        {"/\xe4\xb8\xad.jpg", "/%E4%B8%AD.jpg"},
        {"/100%25/%zz", "/100%25/%zz"},
        {"/\"<x>\"`{y}`", "/%22%3Cx%3E%22%60%7By%7D%60"},
        {"/p?q=1&r=a+b#top", "/p?q=1&r=a+b#top"},
        {std::string("/\t\r\n\x7f", 5), "/%09%0D%0A%7F"},
        {"/~user/[x]|^\\", "/~user/[x]|^\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EncodeForUrl(c.in), c.out);
    }
}

}  // namespace
}  // namespace ardelon::platform
