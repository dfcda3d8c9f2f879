// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/PictureNames.h"
#include "platform/http/PictureReader.h"
#include "web/RetryRule.h"

namespace ardelon {

// What ardelon-get's command line asks for.
struct Arguments {
    bool help = false;
    bool version = false;
    bool newFolder = false;
    std::string name;                     // of the new folder, UTF-8; empty: the dated default
    std::vector<std::string> inputFiles;  // -i, in order; "-" is standard input
    std::optional<std::string> cookieFile;
    bool printUrls = false;
    bool resume = false;
    int jobs = platform::kDefaultPicturesInFlight;
    int retries = kDefaultRetries;
    std::optional<std::uint64_t> maxFileSize;
    bool quiet = false;                      // -q: no log, no progress, problems only
    bool verbose = false;                    // -v: each request line and status line on standard error
    bool noClobber = false;                  // -nc: a picture whose file exists is not fetched
    bool failOnError = false;                // -f: an answer of 400 or more stores no file
    std::optional<std::string> pattern;      // --pattern, UTF-8
    bool markupPictures = false;             // --pictures
    std::optional<std::string> next;         // --next: "auto" or a pattern
    std::optional<int> pages;                // --pages
    PictureNaming naming;                    // --names, --pad, --ext
    bool titleFolders = false;               // --album-name title
    std::optional<std::string> archiveFile;  // --download-archive
    std::vector<std::string> positional;
};

// The text of --help.
extern const std::string_view kUsageText;

// Reads the command line `args` (without the program's name) into `into`.
// Options may stand anywhere; "--" ends them. A value follows its option as
// the next argument or after "=" (only after "=" for an option whose value may
// be left out). False, with `error`, on an unknown option or a bad value.
bool ParseArguments(const std::vector<std::string>& args, Arguments& into, std::string& error);
// The same into fresh arguments.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error);

// A size as curl and wget take it: digits, then K, M or G (either case) for
// KiB, MiB or GiB; at least one byte.
std::optional<std::uint64_t> ParseSize(std::string_view text);

}  // namespace ardelon
