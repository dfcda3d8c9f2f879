// SPDX-License-Identifier: MIT
#include "platform/html/HtmlElements.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>

namespace ardelon::platform {
namespace {

// Elements whose content a browser running scripts never builds into
// elements (libxml2 reads some of them as markup).
bool Opaque(std::string_view name) {
    return name == "script" || name == "style" || name == "template" || name == "textarea" || name == "noscript";
}

std::string AsText(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

const std::string* HtmlElement::Attribute(std::string_view lowerName) const {
    for (const auto& [attribute, value] : attributes) {
        if (attribute == lowerName) return &value;
    }
    return nullptr;
}

std::vector<HtmlElement> ReadHtmlElements(std::string_view utf8) {
    std::vector<HtmlElement> elements;
    if (utf8.empty() || utf8.size() > INT_MAX) return elements;
    const std::unique_ptr<xmlDoc, DocumentFree> document(
        htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NOBLANKS));
    if (!document) return elements;

    // Depth first in document order, without recursion; `parents` holds the
    // index of each open element.
    std::vector<size_t> parents;
    xmlNode* node = xmlDocGetRootElement(document.get());
    while (node) {
        bool descend = false;
        if (node->type == XML_ELEMENT_NODE) {
            HtmlElement element;
            element.name = AsText(node->name);
            element.parent = parents.empty() ? HtmlElement::kNoParent : parents.back();
            for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                xmlChar* value = xmlNodeListGetString(document.get(), attribute->children, 1);
                element.attributes.emplace_back(AsText(attribute->name), AsText(value));
                xmlFree(value);
            }
            descend = node->children && !Opaque(element.name);
            elements.push_back(std::move(element));
        }
        if (descend) {
            parents.push_back(elements.size() - 1);
            node = node->children;
            continue;
        }
        // The next sibling, else that of the nearest enclosing element that has one.
        while (node && !node->next) {
            node = node->parent;
            if (node && node->type == XML_ELEMENT_NODE && !parents.empty()) parents.pop_back();
            if (node && node->type != XML_ELEMENT_NODE) node = nullptr;
        }
        if (node) node = node->next;
    }
    return elements;
}

}  // namespace ardelon::platform
