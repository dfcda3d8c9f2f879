// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "album/PictureNames.h"
#include "album/PictureRange.h"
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
    bool writeInfo = false;                  // --write-info: each album's info file beside its pictures
    bool xattr = false;                      // --xattr: each picture's origin in extended attributes
    // Which pictures are taken, and which sizes kept.
    std::optional<PictureRange> range;       // --range
    std::optional<std::string> acceptRegex;  // --accept-regex, UTF-8
    std::optional<std::string> rejectRegex;  // --reject-regex, UTF-8
    std::optional<std::uint64_t> minSize;    // --min-size
    std::optional<std::uint64_t> maxSize;    // --max-size
    // How the requests go out.
    std::optional<std::chrono::milliseconds> timeout;         // --timeout; nothing: the default
    std::optional<std::chrono::milliseconds> connectTimeout;  // --connect-timeout; nothing: the default
    std::optional<std::chrono::milliseconds> maxTime;         // --max-time; nothing: the default
    std::uint64_t limitRate = 0;                              // --limit-rate, bytes per second; 0: none
    std::chrono::milliseconds wait{0};                        // --wait
    bool randomWait = false;                                  // --random-wait
    std::optional<std::string> userAgent;                     // -U
    std::vector<std::string> headers;                         // -H, "Name: value" as given, in order
    std::optional<std::string> referer;                       // --referer; kRefererPage: each album's link
    std::optional<std::string> proxy;                         // --proxy as "host:port"; "" after --no-proxy
    std::optional<std::string> caFile;                        // --cacert
    bool noConfig = false;                                    // --no-config
    std::optional<std::string> configFile;                    // --config: read instead of the usual file
    std::optional<std::string> directory;                     // -P: the folder; every word is then a link
    std::vector<std::string> positional;
    // The place in `positional` of the word right after a --new-folder
    // without "=NAME", when one followed: a NAME meant with a space.
    std::optional<std::size_t> wordAfterBareNewFolder;
};

// The --referer value that stands for each album's own link.
inline constexpr std::string_view kRefererPage = "page";

// A picture transfer that has sent its request and then gets no byte for
// this long is broken off (--timeout). A dead connection ends within a
// minute, and a slow real one is not cut: even after five losses of the same
// segment in a row, TCP sends it again 32 s after the last try.
inline constexpr std::chrono::seconds kDefaultStallTimeout{60};
// The bound on connecting (--connect-timeout), as the page request's for
// each phase: a host that has not answered five attempts to connect in 30 s
// is not there.
inline constexpr std::chrono::seconds kDefaultConnectTimeout{30};
// The bound on the whole page request unless --max-time says otherwise:
// an album page of a few MiB comes in seconds even over a slow line, and a
// server that drips it for longer is not going to finish it.
inline constexpr std::chrono::seconds kDefaultPageTimeLimit{300};

// Where options are read from: the configuration file holds fewer of them.
enum class OptionSource { CommandLine, ConfigFile };

// Reads the command line `args` (without the program's name) into `into`, as
// getopt_long reads it: options may stand anywhere and "--" ends them; short
// flags may be bundled (-qc); a long option may be shortened to any prefix
// that names it alone; a value follows its option as the next argument or
// after "=" (only after "=" for an option whose value may be left out); -nc is
// wget's --no-clobber. False, with `error`, on an unknown or ambiguous
// option, a missing value or a bad one, or (from a file) an option that has
// no place there.
bool ParseArguments(const std::vector<std::string>& args, Arguments& into, std::string& error,
                    OptionSource source = OptionSource::CommandLine);
// The same into fresh arguments.
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error);

}  // namespace ardelon
