// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "common/Types.h"
#include "platform/regex/UserPattern.h"
#include "platform/text/EncodingLabels.h"

namespace ardelon {

// An album page decoded once, as a browser decodes it, into UTF-8: the text
// the terminal's finders run over, and the encoding it came in, in which the
// queries of its addresses go out.
struct PageText {
    Utf8Text text;
    platform::WebEncoding encoding = platform::GbkEncoding();
    // The encoding a query of an address on this page is written in: the
    // page's own, UTF-8 for a page in UTF-16 (browsers' rule).
    platform::WebEncoding QueryEncoding() const;
    // The text as a pattern runs over it: known well-formed while it is as
    // DecodePage left it, which writes nothing else; a text put here by other
    // code is checked by the run.
    platform::Utf8Subject Subject() const { return {text.bytes, decoded_}; }

private:
    bool decoded_ = false;
    friend PageText DecodePage(std::string_view body, std::string_view headers);
    friend PageText DecodePage(Text&& body, std::string_view headers);
};

// The encoding of a page whose body begins with `head` and whose response
// headers are `headers` (status line and header lines joined by CR LF): a
// byte order mark decides first, then the charset of the last Content-Type
// line, then a <meta> charset in the first 1024 bytes (found as the window
// finds it); a label the Encoding Standard does not know counts as none. A
// page that declares nothing is GBK, as the window reads it.
platform::WebEncoding PageEncoding(std::string_view head, std::string_view headers);

// The page `body` decoded by PageEncoding.
PageText DecodePage(std::string_view body, std::string_view headers);
// The same, taking the body over as the text where decoding would give the
// same bytes (ASCII in the GB encodings, well-formed UTF-8 without a byte
// order mark), so that the page is not held twice.
PageText DecodePage(Text&& body, std::string_view headers);

}  // namespace ardelon
