// SPDX-License-Identifier: MIT
#include "platform/html/PageTitle.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace ardelon::platform {
namespace {

// Reads a page's title by parsing the HTML as UTF-8 with libxml2, taking the first title element
// in the tree and tidying the white space of its text. A page without a title element gives
// nullopt, while an empty title gives an empty string.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string Collapsed(std::string_view text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (IsHtmlSpace(c)) {
            // A run of white space is only remembered here and written as one space before the
            // next other character, so runs at either end vanish: "  a \n b " becomes "a b".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// The first element named title, in document order.
xmlNode* FindTitle(xmlNode* node) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        if (xmlStrcasecmp(node->name, BAD_CAST "title") == 0) return node;
        // Children come before the next sibling, which keeps document order; a null child list
        // yields null.
        if (xmlNode* inside = FindTitle(node->children)) return inside;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> PageTitle(std::string_view html) {
    // htmlReadMemory takes its length as an int.
    if (html.size() > INT_MAX) html = html.substr(0, INT_MAX);
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
        htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8", options), &xmlFreeDoc);
    if (!document) return std::nullopt;
    xmlNode* title = FindTitle(xmlDocGetRootElement(document.get()));
    if (!title) return std::nullopt;
    // xmlNodeGetContent returns an allocated copy that the caller must free.
    const std::unique_ptr<xmlChar, void (*)(xmlChar*)> text(xmlNodeGetContent(title), [](xmlChar* p) { xmlFree(p); });
    return Collapsed(text ? reinterpret_cast<const char*>(text.get()) : "");
}

}  // namespace ardelon::platform
