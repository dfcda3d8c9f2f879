// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "platform/html/HtmlEvents.h"

namespace ardelon::platform {

// One element of an HTML document as its start tag gives it: its name and
// attributes (names in lower case; values UTF-8 with character references
// decoded). It holds only during the call that hands it over.
struct HtmlElement {
    std::string_view name;
    const char* const* attributes = nullptr;  // name, value pairs, ending in a null name

    // The value of attribute `lowerName` ("" for one without a value);
    // nothing when the element has none.
    std::optional<std::string_view> Attribute(std::string_view lowerName) const;
};

// What a reading of the elements is told, in document order: each element as
// it begins, and its end.
class HtmlElementVisitor {
public:
    virtual ~HtmlElementVisitor() = default;
    virtual void Open(const HtmlElement& element) = 0;
    // The innermost open element, named `name`, ends.
    virtual void Close(std::string_view name) = 0;
};

// Reads the elements of the HTML document `utf8` as libxml2's HTML parser
// nests them, telling `visitor`; builds no tree, so that the memory it takes
// is that of the elements open at one time. Text is left out, and nothing
// inside a script, style, template, textarea or noscript element is read as
// markup (a browser that runs scripts reads none of it as elements either);
// comments never are. Every element opened is closed before the reading ends,
// also when it ends early (see HtmlReadEnd); `stop` as for ReadHtmlEvents.
HtmlReadEnd ReadHtmlElements(std::string_view utf8, HtmlElementVisitor& visitor,
                             const std::function<bool()>& stop = {});

}  // namespace ardelon::platform
