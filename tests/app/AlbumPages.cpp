// SPDX-License-Identifier: MIT
#include "tests/app/AlbumPages.h"

namespace ardelon::test {

std::string PictureElement(const std::string& address) {
    return "<img class='detail_std detail_clickable' src='" + address + "' />";
}

std::string AlbumPage(const std::vector<std::string>& addresses) {
    // 相册 (cf e0 b2 e1) and 中文 (d6 d0 ce c4) as the page's own GBK text.
    std::string page = "<html><head><title>\xcf\xe0\xb2\xe1</title></head><body>\n";
    for (const std::string& address : addresses) {
        page += "<div>\xd6\xd0\xce\xc4 " + PictureElement(address) + "</div>\n";
    }
    return page + "</body></html>\n";
}

std::string PictureBytes(int n, size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 2166136261u ^ static_cast<unsigned>(n);
    for (char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

}  // namespace ardelon::test
