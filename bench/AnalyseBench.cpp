// SPDX-License-Identifier: MIT
// bench-analyse: one link analysis of the program (page request, picture
// pattern, count), the album engine's run as ardelon-get -g runs it.
//
//   bench-analyse [--idle] [--rss FILE] LINK
//
// Prints the match count. --idle fetches nothing: the program's footprint
// without an analysis. --rss appends the
// peak resident set size in KiB (one number a line) to FILE.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "album/AlbumRun.h"
#include "platform/text/CodePage.h"

namespace {

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    bool idle = false;
    std::string rssFile;
    std::string link;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--idle") {
            idle = true;
        } else if (arg == "--rss" && i + 1 < argc) {
            rssFile = argv[++i];
        } else {
            link = arg;
        }
    }
    if (link.empty()) {
        std::fputs("usage: bench-analyse [--idle] [--rss FILE] LINK\n", stderr);
        return 2;
    }

    int count = 0;
    if (!idle) {
        // The addresses only, as -g asks: the page, its pictures found, nothing fetched.
        ardelon::AlbumOrder order;
        order.link = {link};  // a local test address: ASCII
        order.addressesOnly = true;
        ardelon::AlbumEvents quiet;
        count = ardelon::RunAlbum(order, quiet).pictures;
    }
    if (!rssFile.empty()) std::ofstream(rssFile, std::ios::app) << PeakRssKiB() << "\n";
    std::printf("%d\n", count);
    return 0;
}
