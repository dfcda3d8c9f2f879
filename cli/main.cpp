// SPDX-License-Identifier: MIT
// ardelon-get: the window's download from a terminal, on the same album
// engine, once per album; this file reads the command line and its input
// files, and decides where each album goes.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/AlbumRun.h"
#include "cli/ExitStatus.h"
#include "cli/LinkList.h"
#include "cli/ShownText.h"
#include "cli/Terminal.h"
#include "platform/system/FolderHandle.h"
#include "platform/text/CodePage.h"
#include "web/CookieFile.h"
#include "web/RetryRule.h"

#ifndef ARDELON_VERSION
#define ARDELON_VERSION "unknown"
#endif

namespace {

using ardelon::Text;
using ardelon::WriteAll;
namespace fs = std::filesystem;
namespace platform = ardelon::platform;

constexpr std::string_view kUsageText =
    "Usage: ardelon-get [OPTION]... LINK [LINK]... FOLDER\n"
    "       ardelon-get [OPTION]... -i FILE [LINK]... FOLDER\n"
    "       ardelon-get -g [OPTION]... LINK [LINK]...\n"
    "       ardelon-get --help | --version\n"
    "\n"
    "Saves every picture of the album page at LINK into FOLDER as 1.jpg, 2.jpg, ...\n"
    "With several links each album goes into a new sub-folder of FOLDER named after its link.\n"
    "\n"
    "  --new-folder[=NAME]     save into a new sub-folder NAME of FOLDER instead;\n"
    "                          without NAME it is named after the current date and time\n"
    "  -i, --input-file FILE   read links from FILE, one per line, after the LINK arguments;\n"
    "                          empty lines and lines starting with # are skipped; - is standard input\n"
    "  --cookies FILE          send the cookies of FILE (Netscape cookies file format) that match\n"
    "                          a request's host, path and scheme\n"
    "  -c, --continue          keep the pictures of an earlier run into FOLDER that the server says\n"
    "                          are whole; complete cut ones with a range request\n"
    "  -g, --print-urls        print each album's picture addresses, one per line; download nothing\n"
    "  --jobs N                picture requests in flight at once, 1 to 16 (default 6)\n"
    "  --retries N             fetch a failed picture again up to N more times, 0 to 10 (default 2)\n"
    "  --max-filesize=SIZE     keep at most SIZE bytes of a picture (K, M, G: KiB, MiB, GiB;\n"
    "                          default 1G); a larger one counts as broken off\n"
    "  --help                  show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "Standard output gets the run log: the number of pictures found, then one line per picture;\n"
    "with several albums each album's log follows a line that names its folder.\n"
    "Exit status: 0 every picture stored, 1 some picture failed or a folder could not be made,\n"
    "2 wrong usage or bad input (nothing fetched), 3 the page could not be fetched, 4 the page came\n"
    "incomplete (the pictures found in what came are saved), 5 standard output could not be written.\n"
    "With several albums it is the worst of theirs, in the order 5, 3, 4, 1, 0.\n";

// A complaint about the command line: the message, a pointer to --help, and
// the usage exit status.
int UsageError(const std::string& message) {
    WriteAll(stderr, std::string(ardelon::kProgramName) + ": " + message + "\nTry 'ardelon-get --help'.\n");
    return ardelon::kUsage;
}

// An argument or input that names nothing usable; also the usage exit status.
int ArgumentError(const std::string& message) {
    WriteAll(stderr, std::string(ardelon::kProgramName) + ": " + message + "\n");
    return ardelon::kUsage;
}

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
    int retries = ardelon::kDefaultRetries;
    std::optional<std::uint64_t> maxFileSize;
    std::vector<std::string> positional;
};

// A whole decimal number from `min` to `max`, or nothing.
std::optional<int> NumberIn(const std::string& text, int min, int max) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int number = std::stoi(text);
    if (number < min || number > max) return std::nullopt;
    return number;
}

// A size as curl and wget take it: digits, then K, M or G (either case) for
// KiB, MiB or GiB; at least one byte.
std::optional<std::uint64_t> ParseSize(std::string_view text) {
    std::uint64_t number = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (number > (UINT64_MAX - 9) / 10) return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    if (i == 0 || i + 1 < text.size()) return std::nullopt;
    int shift = 0;
    if (i < text.size()) {
        const std::string_view units = "kKmMgG";
        const std::size_t unit = units.find(text[i]);
        if (unit == std::string_view::npos) return std::nullopt;
        shift = 10 * static_cast<int>(unit / 2 + 1);
    }
    if (number == 0 || number > (UINT64_MAX >> shift)) return std::nullopt;
    return number << shift;
}

// Options may stand anywhere; "--" ends them. A value follows its option as
// the next argument or after "=" (only after "=" for --new-folder).
std::optional<Arguments> ParseArguments(int argc, char** argv, std::string& error) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            args.positional.push_back(arg);
            continue;
        }
        // The option's name and, for those that take one, its value.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string option = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < argc) return std::string(argv[++i]);
            error = "option '" + option + "' needs a value";
            return std::nullopt;
        };
        const auto noValue = [&] {
            if (value) error = "option '" + option + "' takes no value";
            return !value;
        };

        if (option == "--") {
            if (!noValue()) return std::nullopt;
            optionsEnded = true;
        } else if (option == "--help") {
            if (!noValue()) return std::nullopt;
            args.help = true;
        } else if (option == "--version") {
            if (!noValue()) return std::nullopt;
            args.version = true;
        } else if (option == "--new-folder") {
            args.newFolder = true;
            args.name = value.value_or("");
        } else if (option == "-c" || option == "--continue") {
            if (!noValue()) return std::nullopt;
            args.resume = true;
        } else if (option == "-g" || option == "--print-urls") {
            if (!noValue()) return std::nullopt;
            args.printUrls = true;
        } else if (option == "-i" || option == "--input-file") {
            const std::optional<std::string> file = takeValue();
            if (!file) return std::nullopt;
            args.inputFiles.push_back(*file);
        } else if (option == "--cookies") {
            args.cookieFile = takeValue();
            if (!args.cookieFile) return std::nullopt;
        } else if (option == "--max-filesize") {
            const std::optional<std::string> text = takeValue();
            if (!text) return std::nullopt;
            args.maxFileSize = ParseSize(*text);
            if (!args.maxFileSize) {
                error = "invalid size in '" + ardelon::ShownText(arg) + "'";
                return std::nullopt;
            }
        } else if (option == "--jobs" || option == "--retries") {
            const std::optional<std::string> text = takeValue();
            if (!text) return std::nullopt;
            const bool jobs = option == "--jobs";
            const int min = jobs ? 1 : 0;
            const int max = jobs ? platform::kMostPicturesInFlight : ardelon::kMaxRetries;
            const std::optional<int> number = NumberIn(*text, min, max);
            if (!number) {
                error = "option '" + option + "' takes a whole number from " + std::to_string(min) + " to " +
                        std::to_string(max) + ", not '" + ardelon::ShownText(*text) + "'";
                return std::nullopt;
            }
            (jobs ? args.jobs : args.retries) = *number;
        } else {
            error = "unknown option '" + ardelon::ShownText(arg) + "'";
            return std::nullopt;
        }
    }
    return args;
}

// A command-line text as program text. Only texts that code page 936 holds
// whole are taken: any other would silently become a different link or path.
std::optional<Text> ToProgramText(const std::string& utf8) {
    Text gbk = platform::Utf8ToCp936(utf8);
    if (platform::Cp936ToUtf8(gbk) != utf8) return std::nullopt;
    return gbk;
}

// Everything a run needs, read and checked before anything is fetched.
struct RunInput {
    std::vector<std::string> links;  // UTF-8
    std::vector<Text> linkTexts;     // the same in GBK
    platform::FolderHandle folder;   // FOLDER, opened by its full path (GBK); none with -g
    std::optional<std::vector<ardelon::FileCookie>> cookies;
};

// The links, FOLDER and the cookies file of `args`; nothing, with the usage
// exit status in `status`, when any of them is unusable.
std::optional<RunInput> ReadInput(const Arguments& args, int& status) {
    RunInput input;
    std::vector<std::string> positional = args.positional;
    std::string folderArg;
    if (!args.printUrls) {
        if (positional.empty() || (positional.size() == 1 && args.inputFiles.empty())) {
            status = UsageError("expected LINK and FOLDER");
            return std::nullopt;
        }
        folderArg = positional.back();
        positional.pop_back();
    }
    input.links = positional;
    for (const std::string& file : args.inputFiles) {
        std::string error;
        const std::optional<std::vector<std::string>> listed = ardelon::ReadLinkList(file, std::cin, error);
        if (!listed) {
            status = ArgumentError(ardelon::ShownText(error));
            return std::nullopt;
        }
        input.links.insert(input.links.end(), listed->begin(), listed->end());
    }
    if (input.links.empty()) {
        status = args.inputFiles.empty() ? UsageError("expected LINK") : ArgumentError("no links to fetch");
        return std::nullopt;
    }
    for (const std::string& link : input.links) {
        const std::optional<Text> text = ToProgramText(link);
        if (!text) {
            status =
                ArgumentError("LINK '" + ardelon::ShownAddress(link) + "' holds characters that GBK cannot represent");
            return std::nullopt;
        }
        input.linkTexts.push_back(*text);
    }

    if (!args.printUrls) {
        std::error_code error;
        const fs::path folderPath(folderArg);
        if (folderArg.empty() || !fs::exists(folderPath, error)) {
            status = ArgumentError("FOLDER '" + ardelon::ShownText(folderArg) + "' does not exist");
            return std::nullopt;
        }
        if (!fs::is_directory(folderPath, error)) {
            status = ArgumentError("FOLDER '" + ardelon::ShownText(folderArg) + "' is not a folder");
            return std::nullopt;
        }
        // The folder itself, not whatever a link of that name leads to: a
        // link can be turned elsewhere while the run goes on.
        if (fs::is_symlink(fs::symlink_status(folderPath, error))) {
            status = ArgumentError("FOLDER '" + ardelon::ShownText(folderArg) +
                                   "' is a symbolic link; give the folder it leads to");
            return std::nullopt;
        }
        // A full path, as the window's folder browser gives one.
        std::error_code noFullPath;
        const fs::path fullPath = fs::absolute(folderPath, noFullPath);
        const std::optional<Text> folder = ToProgramText(noFullPath ? folderArg : fullPath.string());
        if (!folder) {
            status = ArgumentError("FOLDER '" + ardelon::ShownText(folderArg) +
                                   "' holds characters that GBK cannot represent");
            return std::nullopt;
        }
        // Opened now, before any page is asked for: every file of the run is
        // made in this folder, whatever its path leads to later.
        input.folder = platform::FolderHandle::Open(*folder);
        if (!input.folder.IsOpen()) {
            status = ArgumentError("FOLDER '" + ardelon::ShownText(folderArg) +
                                   "' cannot be opened: " + input.folder.Error().message());
            return std::nullopt;
        }
    }

    if (args.cookieFile) {
        std::string error;
        input.cookies = ardelon::LoadCookieFile(fs::path(*args.cookieFile), error);
        if (!input.cookies) {
            status = ArgumentError(ardelon::ShownText(error));
            return std::nullopt;
        }
    }
    return input;
}

int Run(const Arguments& args) {
    int status = ardelon::kUsage;
    const std::optional<RunInput> input = ReadInput(args, status);
    if (!input) return status;
    const std::optional<Text> name = ToProgramText(args.name);
    if (!name) {
        return ArgumentError("NAME '" + ardelon::ShownText(args.name) + "' holds characters that GBK cannot represent");
    }

    ardelon::Terminal terminal(::isatty(STDERR_FILENO) == 1);
    ardelon::AlbumRunSettings settings;
    settings.cookies = input->cookies ? &*input->cookies : nullptr;
    settings.printAddresses = args.printUrls;
    settings.pictureSizeCap = args.maxFileSize;
    settings.picturesInFlight = args.jobs;
    settings.retries = args.retries;
    settings.resume = args.resume;

    if (args.printUrls) {
        int worst = ardelon::kAllStored;
        for (size_t k = 0; k < input->links.size() && worst != ardelon::kOutputLost; ++k) {
            const ardelon::AlbumJob album{.link = ardelon::Utf8Text{input->links[k]}, .linkText = input->linkTexts[k]};
            worst = ardelon::WorseStatus(worst, ardelon::RunAlbum(album, settings, terminal));
        }
        return worst;
    }
    if (input->links.size() == 1) {
        ardelon::AlbumJob album{ardelon::Utf8Text{input->links[0]}, input->linkTexts[0], input->folder, args.newFolder,
                                *name};
        return ardelon::RunAlbum(album, settings, terminal);
    }

    // Several albums: with --new-folder, their folders go inside that one,
    // made before any album is fetched.
    if (!args.newFolder) {
        return ardelon::RunAlbumsInOwnFolders(input->links, input->linkTexts, input->folder, settings, terminal);
    }
    const bool existed = !name->empty() && input->folder.Holds(*name);
    const std::optional<ardelon::NewFolder> made = ardelon::MakeNewFolder(input->folder, *name, terminal);
    if (!made) return ardelon::kSomeFailed;
    const int worst = ardelon::RunAlbumsInOwnFolders(input->links, input->linkTexts, made->folder, settings, terminal);
    // Left empty only when no album's page came (or none began): then, as
    // with one album, the new folder does not stay behind (only an empty
    // folder is removed). One that was there before stays.
    if (!existed) input->folder.RemoveEmptyFolder(made->name);
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output (a pipe whose reader has gone) is an error of
    // the write, handled where the log is written, not a signal that kills
    // the program in the middle of a picture.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const std::optional<Arguments> args = ParseArguments(argc, argv, error);
    if (!args) return UsageError(error);
    if (args->help) {
        WriteAll(stdout, kUsageText);
        return ardelon::kAllStored;
    }
    if (args->version) {
        WriteAll(stdout, std::string(ardelon::kProgramName) + " " + ARDELON_VERSION + "\n");
        return ardelon::kAllStored;
    }
    return Run(*args);
}
