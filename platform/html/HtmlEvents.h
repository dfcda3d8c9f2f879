// SPDX-License-Identifier: MIT
// One pass of libxml2's HTML parser over a document, told as events and
// building no tree, so that what the pass holds is the stack of open elements
// alone. Shared by the readers of platform/html.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace ardelon::platform {

// How a reading of a document ended.
enum class HtmlReadEnd {
    Whole,        // the document was read to its end
    TooDeep,      // elements nested deeper than kMostOpenElements; read up to there
    TooMuchWork,  // the parser's work passed its budget (see HtmlEvents.cpp); read up to there
    Stopped,      // the caller's stop asked for the end
};

// The most elements open at one time that a reading follows.
inline constexpr size_t kMostOpenElements = 1 << 16;

// What a reading is told, in document order. The views hold only during the
// call.
class HtmlEvents {
public:
    virtual ~HtmlEvents() = default;
    // An element begins: its name and its attributes, as libxml2 hands them
    // over (names in lower case, values UTF-8 with character references
    // decoded; name, value pairs ending in a null name; a value may be null).
    virtual void Open(std::string_view name, const char* const* attributes) = 0;
    // The innermost open element, named `name`, ends.
    virtual void Close(std::string_view name) = 0;
    // Text of the content (not of comments).
    virtual void Text(std::string_view) {}
    // True once the reader needs nothing more: the reading ends as whole.
    virtual bool Enough() const { return false; }
};

// Reads the document `utf8` with libxml2's HTML parser and `parserOptions`
// (HTML_PARSE_...), telling `events`. `stop`, when given, is asked now and
// then and ends the reading when it says so.
HtmlReadEnd ReadHtmlEvents(std::string_view utf8, int parserOptions, HtmlEvents& events,
                           const std::function<bool()>& stop = {});

}  // namespace ardelon::platform
