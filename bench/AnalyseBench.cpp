// SPDX-License-Identifier: MIT
// bench-analyse: one link analysis of the program, as the link box's change
// runs it (page request, picture pattern, count in the log), on the console
// run time.
//
//   bench-analyse [--idle] [--rss FILE] LINK
//
// Prints the match count. --idle builds everything but leaves the link box
// alone: the program's footprint without an analysis. --rss appends the
// peak resident set size in KiB (one number a line) to FILE.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "app/ArdelonApp.h"
#include "app/MainForm.h"
#include "platform/console/ConsoleRunTime.h"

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
    {
        ardelon::platform::ConsoleRunTime runTime;
        ardelon::ArdelonApp app(runTime);
        runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);
        // Setting the link box runs the analysis before the call returns.
        if (!idle) runTime.SetControlText(ardelon::kUrlBox, link);
        count = app.State().ImageMatchCount().value_or(0);
        if (!rssFile.empty()) std::ofstream(rssFile, std::ios::app) << PeakRssKiB() << "\n";
        app.ExitCleanUp();
    }
    std::printf("%d\n", count);
    return 0;
}
