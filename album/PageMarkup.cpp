// SPDX-License-Identifier: MIT
#include "album/PageMarkup.h"

#include <array>
#include <cstdlib>
#include <unordered_map>

#include "common/AsciiCase.h"
#include "platform/html/HtmlElements.h"

namespace ardelon {
namespace {

using platform::HtmlElement;

// White space as HTML counts it. Candidates repeats the same five characters in its descriptor
// test, so a change here belongs there too.
bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether the space-separated token list `tokens` holds `token` (any letter case).
bool HoldsToken(std::string_view tokens, std::string_view token) {
    // Each round skips spaces, takes one token and goes on behind it. Whole tokens are compared,
    // so "prev Next" holds "next" but "nextpage" does not.
    size_t at = 0;
    while (at < tokens.size()) {
        while (at < tokens.size() && Space(tokens[at])) ++at;
        size_t end = at;
        while (end < tokens.size() && !Space(tokens[end])) ++end;
        // Only the list's side is lowered: `token` must be given in lower case.
        if (end > at && AsciiLowerCase(std::string(tokens.substr(at, end - at))) == token) return true;
        at = end;
    }
    return false;
}

// The srcset texts of `sources` for the attributes `names`, joined into one
// list of candidates.
std::string JoinedSrcsets(const std::vector<const HtmlElement*>& sources,
                          std::initializer_list<std::string_view> names) {
    std::string joined;
    for (const HtmlElement* element : sources) {
        for (std::string_view name : names) {
            // The comma keeps one element's last candidate apart from the next element's first:
            // "a.jpg 1x" and "b.jpg 2x" become "a.jpg 1x,b.jpg 2x,". The comma left at the end
            // does no harm, as Candidates skips it.
            if (const std::string* value = element->Attribute(name)) joined += *value + ",";
        }
    }
    return joined;
}

// The index of the nearest enclosing element named `name` of element
// `index`; kNoParent when there is none.
size_t EnclosingIndex(const std::vector<HtmlElement>& elements, size_t index, std::string_view name) {
    // The search begins at the parent, so an element never counts as enclosing itself.
    size_t at = elements[index].parent;
    while (at != HtmlElement::kNoParent && elements[at].name != name) at = elements[at].parent;
    return at;
}

// The <source> elements of each <picture>, by the picture's index, in order.
using SourceLists = std::unordered_map<size_t, std::vector<const HtmlElement*>>;

// The lists point into `elements`, which must outlive them and must not grow or be reordered
// meanwhile.
SourceLists PictureSources(const std::vector<HtmlElement>& elements) {
    SourceLists sources;
    for (size_t k = 0; k < elements.size(); ++k) {
        if (elements[k].name != "source") continue;
        const size_t picture = EnclosingIndex(elements, k, "picture");
        // A source outside a picture element belongs to no image and is left out.
        if (picture != HtmlElement::kNoParent) sources[picture].push_back(&elements[k]);
    }
    return sources;
}

// The addresses of the <img> at `index`, best first.
std::vector<std::string> ImageAddresses(const std::vector<HtmlElement>& elements, size_t index,
                                        const SourceLists& pictureSources) {
    // The order of the add calls below is the order of preference, since each appends to the end;
    // moving one changes which address is tried first.
    const HtmlElement& img = elements[index];
    std::vector<std::string> addresses;
    auto add = [&addresses](const std::optional<std::string>& address) {
        // Missing and empty attributes are dropped here, so the result is empty when the image
        // names no address at all.
        if (address && !address->empty()) addresses.push_back(*address);
    };
    auto attribute = [&img](std::string_view name) -> std::optional<std::string> {
        const std::string* value = img.Attribute(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    if (const size_t link = EnclosingIndex(elements, index, "a"); link != HtmlElement::kNoParent) {
        const std::string* href = elements[link].Attribute("href");
        // A link around an image often leads to another page; only one whose path ends like a
        // picture file is taken for the full-size picture.
        if (href && NamesPictureFile(*href)) add(*href);
    }
    std::vector<const HtmlElement*> sources;
    // An image outside a picture element looks up kNoParent, which PictureSources never stores,
    // and so finds no list.
    const auto listed = pictureSources.find(EnclosingIndex(elements, index, "picture"));
    if (listed != pictureSources.end()) sources = listed->second;
    // The image goes last: LargestCandidate keeps the first of equals, so at the same size a
    // source element wins over the image itself.
    sources.push_back(&img);
    add(LargestCandidate(JoinedSrcsets(sources, {"data-srcset", "data-lazy-srcset"})));
    add(attribute("data-src"));
    add(attribute("data-lazy-src"));
    add(attribute("data-original"));
    add(LargestCandidate(JoinedSrcsets(sources, {"srcset"})));
    add(attribute("src"));
    return addresses;
}

// One entry of a srcset. `address` is a view into the text that was read and is valid only as long
// as that text; `size` is a width in pixels or a density, as `byWidth` tells, and stays 1 (1x)
// without a usable descriptor.
struct Candidate {
    std::string_view address;
    bool byWidth = false;
    double size = 1;
};

// The candidates of a srcset text, read as a browser reads them: an address
// runs to the next space (trailing commas end it), its descriptors to the
// next comma outside parentheses.
std::vector<Candidate> Candidates(std::string_view srcset) {
    std::vector<Candidate> candidates;
    size_t at = 0;
    while (at < srcset.size()) {
        while (at < srcset.size() && (Space(srcset[at]) || srcset[at] == ',')) ++at;
        if (at == srcset.size()) break;
        // A comma inside the address belongs to it: "a,b.jpg 2x" is one candidate with the address
        // "a,b.jpg".
        size_t end = at;
        while (end < srcset.size() && !Space(srcset[end])) ++end;
        Candidate candidate;
        candidate.address = srcset.substr(at, end - at);
        at = end;
        // The skipping above stopped at a character that is neither space nor comma, so the
        // address is not empty and back() may be called. A comma at its end means that no
        // descriptor follows.
        if (candidate.address.back() == ',') {
            while (!candidate.address.empty() && candidate.address.back() == ',') candidate.address.remove_suffix(1);
        } else {
            // The descriptors, up to the comma that ends the candidate.
            int depth = 0;
            size_t from = at;
            // Commas inside parentheses do not end the candidate. A stray ")" is ignored, so the
            // depth cannot fall below zero.
            for (; at < srcset.size() && (srcset[at] != ',' || depth > 0); ++at) {
                if (srcset[at] == '(') ++depth;
                if (srcset[at] == ')' && depth > 0) --depth;
            }
            std::string_view descriptors = srcset.substr(from, at - from);
            while (!descriptors.empty() && Space(descriptors.front())) descriptors.remove_prefix(1);
            while (!descriptors.empty() && Space(descriptors.back())) descriptors.remove_suffix(1);
            // Only a lone descriptor is read; one that is missing or consists of several words
            // leaves the candidate at 1x.
            if (!descriptors.empty() && descriptors.find_first_of(" \t\n\r\f") == std::string_view::npos) {
                const std::string number(descriptors.substr(0, descriptors.size() - 1));
                char* stop = nullptr;
                const double value = std::strtod(number.c_str(), &stop);
                const char unit = descriptors.back();
                // "800w" splits into "800" and 'w'. strtod must have used up the whole number, so
                // "8a0w" is refused, as are zero and negative values.
                if (!number.empty() && stop && *stop == 0 && value > 0 && (unit == 'w' || unit == 'x')) {
                    candidate.byWidth = unit == 'w';
                    candidate.size = value;
                }
            }
        }
        if (!candidate.address.empty()) candidates.push_back(candidate);
    }
    return candidates;
}

}  // namespace

// Works in two passes, because whether widths count is known only once every candidate was seen.
// In "a.jpg 3x, b.jpg 400w" the width decides: a.jpg is passed over and b.jpg is returned.
std::optional<std::string> LargestCandidate(std::string_view srcset) {
    const std::vector<Candidate> candidates = Candidates(srcset);
    bool anyWidth = false;
    for (const Candidate& candidate : candidates) anyWidth = anyWidth || candidate.byWidth;
    const Candidate* best = nullptr;
    for (const Candidate& candidate : candidates) {
        if (candidate.byWidth != anyWidth) continue;
        // The strict comparison keeps the earlier of two equal sizes.
        if (!best || candidate.size > best->size) best = &candidate;
    }
    if (!best) return std::nullopt;
    // Copied, since the candidate is only a view into the caller's text.
    return std::string(best->address);
}

bool NamesPictureFile(std::string_view address) {
    // The query and fragment are cut first, so "/a.JPG?w=100" is judged as "/a.jpg", and
    // "/show?f=a.jpg" names no picture.
    const std::string path = AsciiLowerCase(std::string(address.substr(0, address.find_first_of("?#"))));
    static const std::array<std::string_view, 7> kExtensions = {".jpg",  ".jpeg", ".png", ".gif",
                                                                ".webp", ".avif", ".bmp"};
    for (std::string_view extension : kExtensions) {
        // An address that is nothing but an extension does not count.
        if (path.size() > extension.size() && path.ends_with(extension)) return true;
    }
    return false;
}

// Gathers everything in one walk over the elements in page order, which is the order `pictures`
// and `next` keep. The sources are collected beforehand, so that an image finds all those of its
// picture element, even ones written after it. Addresses stay unresolved, and a picture that
// appears twice is listed twice.
PageMarkup ReadPageMarkup(std::string_view utf8) {
    PageMarkup markup;
    const std::vector<HtmlElement> elements = platform::ReadHtmlElements(utf8);
    const SourceLists pictureSources = PictureSources(elements);
    for (size_t k = 0; k < elements.size(); ++k) {
        const HtmlElement& element = elements[k];
        if (element.name == "img") {
            std::vector<std::string> addresses = ImageAddresses(elements, k, pictureSources);
            // An image without an address gets no entry, so no entry in `pictures` is empty.
            if (!addresses.empty()) markup.pictures.push_back(std::move(addresses));
        } else if (element.name == "meta") {
            const std::string* property = element.Attribute("property");
            const std::string* content = element.Attribute("content");
            if (property && content && !content->empty() && AsciiLowerCase(*property) == "og:image") {
                markup.pictures.push_back({*content});
            }
        } else if (element.name == "base") {
            const std::string* href = element.Attribute("href");
            // A base element without an href does not count as the first; one with an empty href
            // does.
            if (href && !markup.base) markup.base = *href;
        } else if (element.name == "link" || element.name == "a") {
            const std::string* rel = element.Attribute("rel");
            const std::string* href = element.Attribute("href");
            if (rel && href && HoldsToken(*rel, "next")) markup.next.push_back(*href);
        }
    }
    return markup;
}

}  // namespace ardelon
