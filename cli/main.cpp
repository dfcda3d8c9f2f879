// SPDX-License-Identifier: MIT
// ardelon-get: the window's download from a terminal, on the same album
// engine, once per album; this file reads the command line and its input
// files, and decides where each album goes.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/AlbumRun.h"
#include "cli/ArchiveNotes.h"
#include "cli/CommandLineText.h"
#include "cli/ConfigFile.h"
#include "cli/ExitStatus.h"
#include "cli/Interrupt.h"
#include "cli/LinkList.h"
#include "cli/LinkWords.h"
#include "cli/OptionDocs.h"
#include "cli/Options.h"
#include "cli/RequestRules.h"
#include "cli/RunFolder.h"
#include "cli/ShownText.h"
#include "cli/Terminal.h"
#include "platform/archive/DownloadArchive.h"
#include "platform/http/Url.h"
#include "platform/regex/UserPattern.h"
#include "platform/system/FolderHandle.h"
#include "web/CookieFile.h"
#include "web/RetryRule.h"

#ifndef ARDELON_VERSION
#define ARDELON_VERSION "unknown"
#endif

namespace {

using ardelon::Arguments;
using ardelon::Text;
using ardelon::WriteAll;
namespace fs = std::filesystem;
namespace platform = ardelon::platform;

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

// Everything a run needs, read and checked before anything is fetched.
struct RunInput {
    std::vector<std::string> links;               // UTF-8
    std::vector<ardelon::WireAddress> linkTexts;  // the same as they go out
    platform::FolderHandle folder;                // FOLDER, opened by its full path; none with -g
    ardelon::MadeFolders madeFolders;             // FOLDER and its parents as this run made them
    std::optional<std::vector<ardelon::FileCookie>> cookies;
    std::optional<platform::DownloadArchive> archive;
};

// The page addresses of the LINK words and the input files, checked before
// any request: each must be an address, in any script. The word right after a
// --new-folder without "=NAME" is only taken as a link when it names its
// scheme, so that a NAME meant with a space never becomes a link.
bool ReadLinks(const Arguments& args, const std::vector<std::string>& words, RunInput& input, int& status) {
    std::vector<std::string> links = words;
    for (const std::string& file : args.inputFiles) {
        std::string error;
        const std::optional<std::vector<std::string>> listed = ardelon::ReadLinkList(
            file, STDIN_FILENO, [] { return ardelon::InterruptSignal() != 0; }, error);
        // An interrupt while the list is read is told as any other.
        if (!listed && ardelon::InterruptSignal() != 0) return false;
        if (!listed) {
            status = ArgumentError(ardelon::ShownText(error));
            return false;
        }
        links.insert(links.end(), listed->begin(), listed->end());
    }
    if (links.empty()) {
        status = args.inputFiles.empty() ? UsageError("expected LINK") : ArgumentError("no links to fetch");
        return false;
    }
    for (std::size_t k = 0; k < links.size(); ++k) {
        const std::string& link = links[k];
        const bool afterBareNewFolder = k < words.size() && args.wordAfterBareNewFolder == k;
        std::string why;
        std::optional<std::string> address = ardelon::PageAddressOf(link, why);
        if (address && afterBareNewFolder && !ardelon::HasScheme(link)) {
            address.reset();
            why = "is taken for a link only with its scheme (http://...)";
        }
        if (!address) {
            std::string message = "LINK '" + ardelon::ShownAddress(link) + "' " + why;
            if (afterBareNewFolder) {
                // Meant as the NAME, the word gets the check --new-folder=NAME gets:
                // the hint offers that spelling only for a name it would take.
                Arguments asName;
                std::string refused;
                message += ardelon::ParseArguments({"--new-folder=" + link}, asName, refused)
                               ? "; to name the new folder, write --new-folder=" + ardelon::ShownText(link)
                               : "; " + refused;
            }
            status = UsageError(message);
            return false;
        }
        // The request goes out in the wire form (ASCII, the same bytes in
        // GBK), so a link in any script is asked for as a browser asks. One
        // that is no http or https address goes on as written (in program
        // text, the only place its bytes may be other than ASCII): the page
        // request refuses it in its own words.
        const std::optional<platform::Url> url = platform::Url::Parse(*address);
        const std::optional<Text> wire = url ? std::optional<Text>(url->Wire()) : ardelon::ToProgramText(*address);
        if (!wire) {
            status = ArgumentError("LINK '" + ardelon::ShownAddress(link) + "' is no address");
            return false;
        }
        input.links.push_back(*address);
        input.linkTexts.push_back({*wire});
    }
    return true;
}

// The links, FOLDER, the cookies file and the archive of `args`; nothing,
// with the usage exit status in `status`, when any of them is unusable.
// FOLDER comes last, so that a run refused for anything else makes no folder.
std::optional<RunInput> ReadInput(const Arguments& args, int& status) {
    RunInput input;
    std::vector<std::string> words = args.positional;
    std::optional<std::string> folderArg = args.directory;
    if (!args.printUrls && !folderArg) {
        if (words.empty() || (words.size() == 1 && args.inputFiles.empty())) {
            status = UsageError("expected LINK and FOLDER (or -P DIR and LINK)");
            return std::nullopt;
        }
        folderArg = words.back();
        words.pop_back();
    }
    if (!ReadLinks(args, words, input, status)) return std::nullopt;

    if (args.cookieFile) {
        std::string error;
        input.cookies = ardelon::LoadCookieFile(fs::path(*args.cookieFile), error);
        if (!input.cookies) {
            status = ArgumentError(ardelon::ShownText(error));
            return std::nullopt;
        }
    }
    if (args.archiveFile) {
        std::string error;
        input.archive =
            platform::DownloadArchive::Open(*args.archiveFile, error, [] { return ardelon::InterruptSignal() != 0; });
        // Given up for an interrupt, the wait for another run's lock is no
        // fault of the archive's: the interrupt alone is told.
        if (!input.archive && ardelon::InterruptSignal() != 0) return std::nullopt;
        if (!input.archive) {
            status = ArgumentError("archive '" + ardelon::ShownText(*args.archiveFile) +
                                   "' cannot be used: " + ardelon::ShownText(error));
            return std::nullopt;
        }
    }
    if (!args.printUrls) {
        std::string error;
        std::optional<platform::FolderHandle> folder = ardelon::OpenRunFolder(*folderArg, input.madeFolders, error);
        if (!folder) {
            status = ArgumentError(error);
            return std::nullopt;
        }
        if (!input.madeFolders.empty()) {
            WriteAll(stderr, std::string(ardelon::kProgramName) + ": made the folder '" +
                                 ardelon::ShownText(*folderArg) + "'\n");
        }
        input.folder = std::move(*folder);
    }
    return input;
}

// Every album of the run, each into its folder; the worst of their statuses.
int RunAlbums(const Arguments& args, RunInput& input, const platform::SystemPath& name,
              const ardelon::AlbumRunSettings& settings, ardelon::Terminal& terminal) {
    if (args.printUrls) {
        int worst = ardelon::kAllStored;
        for (size_t k = 0; k < input.links.size() && worst != ardelon::kOutputLost; ++k) {
            const ardelon::AlbumJob album{.link = ardelon::Utf8Text{input.links[k]}, .linkText = input.linkTexts[k]};
            worst = ardelon::WorseStatus(worst, ardelon::RunAlbumJob(album, settings, terminal));
        }
        return worst;
    }
    if (input.links.size() == 1) {
        ardelon::AlbumJob album{ardelon::Utf8Text{input.links[0]}, input.linkTexts[0], input.folder, args.newFolder,
                                name};
        return ardelon::RunAlbumJob(album, settings, terminal);
    }

    // Several albums: with --new-folder, their folders go inside that one,
    // made before any album is fetched.
    if (!args.newFolder) {
        return ardelon::RunAlbumsInOwnFolders(input.links, input.linkTexts, input.folder, settings, terminal);
    }
    const bool existed = !name.empty() && input.folder.Holds(name);
    const std::optional<ardelon::NewFolder> made = ardelon::MakeNewFolder(input.folder, name, terminal);
    if (!made) return ardelon::kSomeFailed;
    const int worst = ardelon::RunAlbumsInOwnFolders(input.links, input.linkTexts, made->folder, settings, terminal);
    // Left empty only when no album's page came (or none began): then, as
    // with one album, the new folder does not stay behind (only an empty
    // folder is removed). One that was there before stays.
    if (!existed) input.folder.RemoveEmptyFolder(made->name);
    return worst;
}

int Run(const Arguments& args) {
    // The user's patterns are checked before any page is asked for.
    if (args.pattern && args.markupPictures) return UsageError("--pattern and --pictures exclude each other");
    if (args.pages && !args.next) return UsageError("--pages needs --next");
    std::optional<platform::UserPattern> pattern, nextPattern;
    std::string patternError;
    if (args.pattern && !(pattern = platform::UserPattern::Compile(*args.pattern, patternError))) {
        return ArgumentError("--pattern '" + ardelon::ShownText(*args.pattern) + "': " + patternError);
    }
    if (args.next && *args.next != "auto" &&
        !(nextPattern = platform::UserPattern::Compile(*args.next, patternError))) {
        return ArgumentError("--next '" + ardelon::ShownText(*args.next) + "': " + patternError);
    }
    // So are the choice of pictures and their sizes.
    ardelon::PictureSelection selection;
    selection.places = args.range;
    if (args.acceptRegex && !(selection.accept = platform::UserPattern::Compile(*args.acceptRegex, patternError))) {
        return ArgumentError("--accept-regex '" + ardelon::ShownText(*args.acceptRegex) + "': " + patternError);
    }
    if (args.rejectRegex && !(selection.reject = platform::UserPattern::Compile(*args.rejectRegex, patternError))) {
        return ArgumentError("--reject-regex '" + ardelon::ShownText(*args.rejectRegex) + "': " + patternError);
    }
    // Bounds that no size passes would skip every picture.
    if (args.minSize && args.maxSize && *args.minSize > *args.maxSize) {
        return UsageError("--min-size is larger than --max-size: no picture would be kept");
    }
    // So are the header lines, before FOLDER is made.
    ardelon::AlbumRunSettings settings;
    std::string error;
    if (!ardelon::ApplyRequestOptions(args, settings, error)) return ArgumentError(error);
    int status = ardelon::kUsage;
    std::optional<RunInput> input = ReadInput(args, status);
    if (!input) return status;

    ardelon::Terminal terminal(::isatty(STDERR_FILENO) == 1, args.quiet,
                               ardelon::Terminal::StandardOutputTakesBlocks());
    settings.cookies = input->cookies ? &*input->cookies : nullptr;
    settings.printAddresses = args.printUrls;
    settings.pictureSizeCap = args.maxFileSize;
    settings.picturesInFlight = args.jobs;
    settings.retries = args.retries;
    settings.resume = args.resume;
    settings.naming = args.naming;
    settings.titleFolders = args.titleFolders;
    std::optional<ardelon::ArchiveNotes> archiveNotes;
    if (input->archive) archiveNotes.emplace(*input->archive, ardelon::ShownText(*args.archiveFile), terminal);
    settings.archive = archiveNotes ? &*archiveNotes : nullptr;
    settings.noClobber = args.noClobber;
    settings.failOnError = args.failOnError;
    settings.verbose = args.verbose;
    settings.writeInfo = args.writeInfo;
    ardelon::AttributeNotice attributeNotice;
    settings.xattr = args.xattr ? &attributeNotice : nullptr;
    settings.finding.pattern = pattern ? &*pattern : nullptr;
    settings.finding.markup = args.markupPictures;
    settings.finding.nextAuto = args.next == "auto";
    settings.finding.nextPattern = nextPattern ? &*nextPattern : nullptr;
    settings.finding.pages = args.pages.value_or(ardelon::kDefaultPages);
    if (selection.places || selection.accept || selection.reject) settings.selection = &selection;
    settings.sizes = {args.minSize, args.maxSize};

    // NAME in any script: the command line's bytes are the system's own form.
    status = RunAlbums(args, *input, platform::SystemPathOf(ardelon::Utf8Text{args.name}), settings, terminal);
    // What the run log gathered last goes out before the run ends.
    if (!terminal.EndBlocks()) status = ardelon::WorseStatus(status, ardelon::kOutputLost);
    // Addresses that waited for another program's lock on the archive go in now.
    if (archiveNotes && !archiveNotes->Finish()) status = ardelon::WorseStatus(status, ardelon::kSomeFailed);
    // FOLDER, when this run made it and stored nothing in it (the page did
    // not come, say), goes again with the parents made for it, told as its
    // making was.
    if (ardelon::RemoveMadeFoldersIfEmpty(input->madeFolders)) {
        WriteAll(stderr, std::string(ardelon::kProgramName) + ": removed the folder '" +
                             ardelon::ShownText(input->madeFolders.front().string()) +
                             "' again, as nothing was stored in it\n");
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output (a pipe whose reader has gone) is an error of
    // the write, handled where the log is written, not a signal that kills
    // the program in the middle of a picture.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const std::vector<std::string> commandLine(argv + 1, argv + argc);
    std::optional<Arguments> args = ardelon::ParseArguments(commandLine, error);
    if (!args) return UsageError(error);
    if (!args->help && !args->version && !args->noConfig) {
        // The file's options first, then the command line's over them: a
        // value given on both is the command line's, and a repeatable option
        // (-H, -i) adds the command line's to the file's.
        const std::optional<fs::path> file =
            args->configFile ? std::optional<fs::path>(*args->configFile)
                             : ardelon::ConfigFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
        Arguments merged;
        if (file && !ardelon::ReadConfigFile(*file, merged, error, args->configFile.has_value())) {
            return ArgumentError(error);
        }
        if (!ardelon::ParseArguments(commandLine, merged, error)) return UsageError(error);
        args = std::move(merged);
    }
    if (args->help) {
        WriteAll(stdout, ardelon::HelpText());
        return ardelon::kAllStored;
    }
    if (args->version) {
        WriteAll(stdout, std::string(ardelon::kProgramName) + " " + ARDELON_VERSION + "\n");
        return ardelon::kAllStored;
    }
    ardelon::CatchInterrupts();
    const int status = Run(*args);
    if (const int signal = ardelon::InterruptSignal()) {
        ardelon::TellInterrupt();
        return 128 + signal;
    }
    return status;
}
