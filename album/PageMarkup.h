// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/HtmlEvents.h"

namespace ardelon {

// What the markup of a page says about its pictures and its neighbours.
// Addresses are UTF-8, as the page writes them (character references decoded).
struct PageMarkup {
    // One entry per picture, in page order: the addresses it may be loaded
    // from, the preferred first (a placeholder that no request can fetch, such
    // as a data: address, is passed over for the next).
    std::vector<std::vector<std::string>> pictures;
    std::optional<std::string> base;  // the first <base href>
    std::vector<std::string> next;    // <link rel="next"> and <a rel="next">, in page order
    // Whether the markup was read to its end; when not, what is above comes
    // from the part before the point where the reading ended.
    platform::HtmlReadEnd end = platform::HtmlReadEnd::Whole;
};

// Reads the markup of the page `utf8`. A picture is an <img> (with the
// <source> elements of its <picture>) or an og:image <meta>. Its addresses,
// best first: the picture file of an <a href> around it (the full size behind
// a thumbnail; judged by the extension), the largest candidate of
// data-srcset or data-lazy-srcset, data-src, data-lazy-src, data-original
// (what a lazy loader puts in place), the largest candidate of srcset, then
// src. `stop`, when given, is asked now and then and ends the reading.
PageMarkup ReadPageMarkup(std::string_view utf8, const std::function<bool()>& stop = {});

// The largest candidate of the srcset text `srcset`: by width when any
// candidate gives one ("800w"), else by density ("2x"; none is 1x); the
// first of equals. Nothing when it holds no candidate.
std::optional<std::string> LargestCandidate(std::string_view srcset);

// Whether `address` names a picture file by the extension of its path (any
// letter case): .jpg .jpeg .png .gif .webp .avif .bmp.
bool NamesPictureFile(std::string_view address);

}  // namespace ardelon
