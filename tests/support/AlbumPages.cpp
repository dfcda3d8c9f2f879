// SPDX-License-Identifier: MIT
#include "tests/support/AlbumPages.h"

namespace ardelon::test {

// Builds the album pages and picture data that tests put on the local test server. ServeAlbum
// registers the pictures first, collects their links, and then registers a page made of those
// links through AlbumPage and PictureElement.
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

// The same `n` gives the same bytes on each run, and the state wraps as unsigned arithmetic
// allows.
std::string PictureBytes(int n, size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 2166136261u ^ static_cast<unsigned>(n);
    for (char& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string ServeAlbum(TestHttpServer& server, const std::string& page, const std::vector<std::size_t>& sizes,
                       const std::string& stem) {
    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string path = stem + std::to_string(i + 1) + ".jpg";
        server.Route(path, Reply::Make("HTTP/1.1 200 OK", {"Content-Type: image/jpeg"},
                                       PictureBytes(static_cast<int>(i + 1), sizes[i])));
        addresses.push_back(server.Url(path));
    }
    server.Route(page, Reply::Page(AlbumPage(addresses)));
    return server.Url(page);
}

// `count` must not be negative, as the cast would make it huge. The 3000 repeats PictureBytes'
// default by hand.
std::string ServeAlbum(TestHttpServer& server, const std::string& page, int count, const std::string& stem) {
    return ServeAlbum(server, page, std::vector<std::size_t>(static_cast<std::size_t>(count), 3000), stem);
}

}  // namespace ardelon::test
