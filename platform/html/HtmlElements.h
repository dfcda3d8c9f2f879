// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ardelon::platform {

// One element of an HTML document: its name and attributes (names in lower
// case; values UTF-8 with character references decoded), and where it stands
// in the tree.
struct HtmlElement {
    static constexpr size_t kNoParent = static_cast<size_t>(-1);

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    size_t parent = kNoParent;  // index of the enclosing element in the list

    // The value of attribute `lowerName`; null when the element has none.
    const std::string* Attribute(std::string_view lowerName) const;
};

// The elements of the HTML document `utf8` in document order, as libxml2's
// HTML parser builds its tree. Text is left out, and nothing inside a script,
// style, template, textarea or noscript element is read as markup (a browser
// that runs scripts reads none of it as elements either); comments never are.
// The parser's limits hold: nesting deeper than 256 elements ends the
// document there, so a hostile page cannot make the tree cost more than its
// length.
std::vector<HtmlElement> ReadHtmlElements(std::string_view utf8);

}  // namespace ardelon::platform
