// SPDX-License-Identifier: MIT
#include "album/PageMarkup.h"

#include <array>
#include <cstdlib>
#include <initializer_list>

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

namespace {

std::optional<std::string> Owned(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

// The srcset texts of `element` for the attributes `names`, each followed by
// a comma, so that those of several elements join into one list.
std::string Srcsets(const HtmlElement& element, std::initializer_list<std::string_view> names) {
    std::string joined;
    for (std::string_view name : names) {
        if (const std::optional<std::string_view> value = element.Attribute(name)) (joined += *value) += ",";
    }
    return joined;
}

// What an <img> says of its addresses, kept until the <source> elements of
// its <picture> are all known.
struct ImageTag {
    size_t slot = 0;                        // its entry in PageMarkup::pictures
    std::optional<std::string> linkedFile;  // the picture file of the <a href> around it
    std::string lazySrcsets, srcsets;
    std::optional<std::string> dataSrc, dataLazySrc, dataOriginal, src;
};

// An open <picture>: the srcset texts of its <source> elements so far, and its
// images.
struct OpenPicture {
    std::string lazySrcsets, srcsets;
    std::vector<ImageTag> images;
};

// Gathers the markup as the elements come, keeping of the open ones only what
// an <img> inside them needs: the href of the nearest <a>, and the sources of
// the nearest <picture> (which an image takes in whether they come before or
// after it).
class MarkupReader : public platform::HtmlElementVisitor {
public:
    void Open(const HtmlElement& element) override {
        const std::string_view name = element.name;
        if (name == "img") {
            Image(element);
        } else if (name == "source") {
            if (!pictures_.empty()) {
                pictures_.back().lazySrcsets += Srcsets(element, {"data-srcset", "data-lazy-srcset"});
                pictures_.back().srcsets += Srcsets(element, {"srcset"});
            }
        } else if (name == "picture") {
            pictures_.emplace_back();
        } else if (name == "meta") {
            const std::optional<std::string_view> property = element.Attribute("property");
            const std::optional<std::string_view> content = element.Attribute("content");
            if (property && content && !content->empty() && AsciiLowerCase(std::string(*property)) == "og:image") {
                markup_.pictures.push_back({std::string(*content)});
            }
        } else if (name == "base") {
            const std::optional<std::string_view> href = element.Attribute("href");
            if (href && !markup_.base) markup_.base = std::string(*href);
        }
        if (name == "link" || name == "a") {
            const std::optional<std::string_view> rel = element.Attribute("rel");
            const std::optional<std::string_view> href = element.Attribute("href");
            if (rel && href && HoldsToken(*rel, "next")) markup_.next.emplace_back(*href);
            if (name == "a") links_.push_back(Owned(href));
        }
    }

    void Close(std::string_view name) override {
        if (name == "a" && !links_.empty()) links_.pop_back();
        if (name == "picture" && !pictures_.empty()) ClosePicture();
    }

    // The markup read, once every element has closed.
    PageMarkup Finish() {
        while (!pictures_.empty()) ClosePicture();
        std::erase_if(markup_.pictures, [](const std::vector<std::string>& choices) { return choices.empty(); });
        return std::move(markup_);
    }

private:
    void Image(const HtmlElement& element) {
        ImageTag image;
        image.slot = markup_.pictures.size();
        markup_.pictures.emplace_back();
        if (!links_.empty() && links_.back() && NamesPictureFile(*links_.back())) image.linkedFile = links_.back();
        image.lazySrcsets = Srcsets(element, {"data-srcset", "data-lazy-srcset"});
        image.srcsets = Srcsets(element, {"srcset"});
        image.dataSrc = Owned(element.Attribute("data-src"));
        image.dataLazySrc = Owned(element.Attribute("data-lazy-src"));
        image.dataOriginal = Owned(element.Attribute("data-original"));
        image.src = Owned(element.Attribute("src"));
        if (pictures_.empty()) {
            Place(image, OpenPicture());
        } else {
            pictures_.back().images.push_back(std::move(image));
        }
    }

    void ClosePicture() {
        const OpenPicture picture = std::move(pictures_.back());
        pictures_.pop_back();
        for (const ImageTag& image : picture.images) Place(image, picture);
    }

    // The addresses of `image`, best first, into its entry.
    void Place(const ImageTag& image, const OpenPicture& picture) {
        std::vector<std::string>& addresses = markup_.pictures[image.slot];
        auto add = [&addresses](const std::optional<std::string>& address) {
            if (address && !address->empty()) addresses.push_back(*address);
        };
        add(image.linkedFile);
        add(LargestCandidate(picture.lazySrcsets + image.lazySrcsets));
        add(image.dataSrc);
        add(image.dataLazySrc);
        add(image.dataOriginal);
        add(LargestCandidate(picture.srcsets + image.srcsets));
        add(image.src);
    }

    PageMarkup markup_;
    std::vector<std::optional<std::string>> links_;  // the href of each open <a>, innermost last
    std::vector<OpenPicture> pictures_;              // the open <picture> elements, innermost last
};

}  // namespace

PageMarkup ReadPageMarkup(std::string_view utf8, const std::function<bool()>& stop) {
    MarkupReader reader;
    const platform::HtmlReadEnd end = platform::ReadHtmlElements(utf8, reader, stop);
    PageMarkup markup = reader.Finish();
    markup.end = end;
    return markup;
}

}  // namespace ardelon
