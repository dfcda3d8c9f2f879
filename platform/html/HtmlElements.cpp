// SPDX-License-Identifier: MIT
#include "platform/html/HtmlElements.h"

#include <libxml/HTMLparser.h>

#include <string>
#include <vector>

namespace ardelon::platform {
namespace {

// Elements whose content a browser running scripts never builds into
// elements (libxml2 reads some of them as markup).
bool Opaque(std::string_view name) {
    return name == "script" || name == "style" || name == "template" || name == "textarea" || name == "noscript";
}

// Passes the parser's elements on, but none inside an opaque one, and closes
// what is still open when the parser stopped early.
class ElementEvents : public HtmlEvents {
public:
    explicit ElementEvents(HtmlElementVisitor& visitor) : visitor_(visitor) {}

    void Open(std::string_view name, const char* const* attributes) override {
        if (opaqueDepth_ > 0) {
            ++opaqueDepth_;
            return;
        }
        visitor_.Open(HtmlElement{name, attributes});
        open_.emplace_back(name);
        if (Opaque(name)) opaqueDepth_ = 1;
    }
    void Close(std::string_view) override {
        if (opaqueDepth_ > 1) {
            --opaqueDepth_;
            return;
        }
        opaqueDepth_ = 0;
        visitor_.Close(open_.back());
        open_.pop_back();
    }
    void CloseAll() {
        opaqueDepth_ = 0;
        while (!open_.empty()) Close(open_.back());
    }

private:
    HtmlElementVisitor& visitor_;
    // The names of the elements told open, innermost last; elements inside an
    // opaque one are only counted.
    std::vector<std::string> open_;
    size_t opaqueDepth_ = 0;
};

}  // namespace

std::optional<std::string_view> HtmlElement::Attribute(std::string_view lowerName) const {
    for (const char* const* at = attributes; at && at[0]; at += 2) {
        if (lowerName == at[0]) return std::string_view(at[1] ? at[1] : "");
    }
    return std::nullopt;
}

HtmlReadEnd ReadHtmlElements(std::string_view utf8, HtmlElementVisitor& visitor, const std::function<bool()>& stop) {
    ElementEvents events(visitor);
    const HtmlReadEnd end = ReadHtmlEvents(
        utf8, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS, events, stop);
    events.CloseAll();
    return end;
}

}  // namespace ardelon::platform
