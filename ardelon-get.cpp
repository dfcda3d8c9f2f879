// SPDX-License-Identifier: MIT
// ardelon-get: the window's download from a terminal. The same handlers and
// worker run on a console run time; this file only feeds them the command
// line and turns what they do into terminal output and an exit status.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/ArdelonApp.h"
#include "app/DownloadObserver.h"
#include "app/MainForm.h"
#include "platform/CodePage.h"
#include "platform/console/ConsoleRunTime.h"

#ifndef ARDELON_VERSION
#define ARDELON_VERSION "unknown"
#endif

namespace {

using ardelon::Text;
namespace fs = std::filesystem;
namespace platform = ardelon::platform;

constexpr std::string_view kProgram = "ardelon-get";

enum ExitStatus : int {
    kAllStored = 0,   // every picture stored with bytes, no error status (also: no pictures)
    kSomeFailed = 1,  // a picture came empty, with an error status, broken off, or was not written
    kUsage = 2,       // wrong usage, or FOLDER is not an existing folder
    kPageFailed = 3,  // the album page could not be fetched
};

constexpr std::string_view kUsageText =
    "Usage: ardelon-get [--new-folder[=NAME]] [--max-filesize=SIZE] LINK FOLDER\n"
    "       ardelon-get --help | --version\n"
    "\n"
    "Saves every picture of the album page at LINK into FOLDER as 1.jpg, 2.jpg, ...\n"
    "\n"
    "  --new-folder[=NAME]  save into a new sub-folder NAME of FOLDER instead;\n"
    "                       without NAME it is named after the current date and time\n"
    "  --max-filesize=SIZE  keep at most SIZE bytes of a picture (K, M, G: KiB, MiB, GiB;\n"
    "                       default 1G); a larger one counts as broken off\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Standard output gets the run log: the number of pictures found, then one line per picture.\n"
    "Exit status: 0 every picture stored, 1 some picture failed, 2 wrong usage or no such FOLDER,\n"
    "3 the page could not be fetched.\n";

void Write(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// A complaint about the command line: the message, a pointer to --help, and
// the usage exit status.
int UsageError(const std::string& message) {
    Write(stderr, std::string(kProgram) + ": " + message + "\nTry 'ardelon-get --help'.\n");
    return kUsage;
}

// An argument that names nothing usable; also the usage exit status.
int ArgumentError(const std::string& message) {
    Write(stderr, std::string(kProgram) + ": " + message + "\n");
    return kUsage;
}

struct Arguments {
    bool help = false;
    bool version = false;
    bool newFolder = false;
    std::string name;  // of the new folder, UTF-8; empty: the dated default
    std::optional<std::uint64_t> maxFileSize;
    std::vector<std::string> positional;
};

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

// Options may stand anywhere; "--" ends them.
std::optional<Arguments> ParseArguments(int argc, char** argv, std::string& error) {
    Arguments args;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            args.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg == "--new-folder") {
            args.newFolder = true;
        } else if (arg.rfind("--new-folder=", 0) == 0) {
            args.newFolder = true;
            args.name = arg.substr(std::string_view("--new-folder=").size());
        } else if (arg.rfind("--max-filesize=", 0) == 0) {
            args.maxFileSize = ParseSize(std::string_view(arg).substr(std::string_view("--max-filesize=").size()));
            if (!args.maxFileSize) {
                error = "invalid size in '" + arg + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + arg + "'";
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

// An address (UTF-8) as it may be shown: without the user name and password a
// link can carry, and with control characters written as \xNN, so that a page
// can neither reveal a credential nor send escape sequences to the terminal.
std::string ShownAddress(std::string utf8) {
    const size_t scheme = utf8.find("://");
    if (scheme != std::string::npos) {
        const size_t host = scheme + 3;
        const size_t end = std::min(utf8.find_first_of("/?#", host), utf8.size());
        const size_t at = utf8.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= host && at < end) utf8.erase(host, at + 1 - host);
    }
    std::string shown;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        // C1 controls arrive in UTF-8 as C2 80 .. C2 9F.
        if (c == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80) {
            c = static_cast<unsigned char>(utf8[++i]);
        } else if (c >= 0x20 && c != 0x7F) {
            shown += utf8[i];
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += escaped;
    }
    return shown;
}

// Line ends of the log as a terminal wants them.
std::string ForTerminal(const Text& logText) {
    std::string utf8 = platform::Cp936ToUtf8(logText);
    std::string lines;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        lines += utf8[i];
    }
    if (!lines.empty() && lines.back() != '\n') lines += '\n';
    return lines;
}

std::string Amount(double bytes) {
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    } else if (bytes < 1024 * 1024) {
        std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
    } else {
        std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024 * 1024));
    }
    return text;
}

// Everything the program writes while it works, from the window thread and
// the worker alike. The progress line lives on standard error when that is a
// terminal; it is taken away before any other line is written and drawn
// again after it, so the two never mix on a screen.
class Terminal {
public:
    explicit Terminal(bool showProgress) : showProgress_(showProgress) {}

    void Output(const std::string& lines) {
        std::lock_guard lock(mutex_);
        HideProgress();
        Write(stdout, lines);
        DrawProgress();
    }

    void Problem(const std::string& line) {
        std::lock_guard lock(mutex_);
        HideProgress();
        Write(stderr, std::string(kProgram) + ": " + line + "\n");
        DrawProgress();
    }

    void Progress(std::string line) {
        std::lock_guard lock(mutex_);
        if (!showProgress_) return;
        progress_ = std::move(line);
        DrawProgress();
    }

    void EndProgress() {
        std::lock_guard lock(mutex_);
        HideProgress();
        progress_.clear();
    }

private:
    void HideProgress() {
        if (showProgress_ && !progress_.empty()) Write(stderr, "\r\x1b[K");
    }
    void DrawProgress() {
        if (showProgress_ && !progress_.empty()) Write(stderr, "\r\x1b[K" + progress_);
    }

    const bool showProgress_;
    std::mutex mutex_;
    std::string progress_;
};

// Watches the worker's pictures: names each that went wrong, keeps the
// progress line current and remembers whether all went well.
class DownloadReport : public ardelon::DownloadObserver {
public:
    explicit DownloadReport(Terminal& terminal) : terminal_(terminal) {}

    void Start(int pictures) {
        std::lock_guard lock(mutex_);
        pictures_ = pictures;
        started_ = std::chrono::steady_clock::now();
        if (pictures_ > 0) terminal_.Progress(ProgressLine(0));
    }

    void PictureStored(const ardelon::PictureOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        const platform::PictureFetch& fetch = *outcome.fetch;
        bytes_ += static_cast<double>(fetch.bytes);

        std::vector<std::string> wrong;
        if (fetch.status >= 400) wrong.push_back("HTTP status " + std::to_string(fetch.status));
        if (fetch.bytes == 0) {
            wrong.push_back(fetch.error.empty() ? "no bytes" : "no bytes (" + fetch.error + ")");
        } else if (!fetch.complete) {
            // The file holds what came before the break: a damaged picture.
            const std::string received = std::to_string(fetch.bytes);
            wrong.push_back("broken off after " + received + " bytes (" + fetch.error + ")");
        }
        if (outcome.written != platform::WriteResult::Stored) {
            wrong.push_back("could not write " + platform::Cp936ToUtf8(outcome.path));
        }
        if (!wrong.empty()) {
            failed_ = true;
            std::string line =
                "picture " + std::to_string(outcome.index) + " " + ShownAddress(platform::Cp936ToUtf8(outcome.address));
            for (size_t k = 0; k < wrong.size(); ++k) line += (k == 0 ? ": " : "; ") + wrong[k];
            terminal_.Problem(line);
        }
        terminal_.Progress(ProgressLine(outcome.index));
    }

    bool Failed() {
        std::lock_guard lock(mutex_);
        return failed_;
    }

private:
    std::string ProgressLine(int done) const {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const double rate = seconds > 0.001 ? bytes_ / seconds : 0;
        return std::to_string(done) + "/" + std::to_string(pictures_) + " pictures, " + Amount(bytes_) + ", " +
               Amount(rate) + "/s";
    }

    Terminal& terminal_;
    std::mutex mutex_;
    int pictures_ = 0;
    double bytes_ = 0;
    bool failed_ = false;
    std::chrono::steady_clock::time_point started_;
};

// The status text of the page request as a number: "404 Not Found" gives
// 404, a numbered error text its number, an empty text 0.
int StatusNumber(const Text& status) {
    int number = 0;
    for (char c : status) {
        if (c < '0' || c > '9' || number > 99999) break;
        number = number * 10 + (c - '0');
    }
    return number;
}

int Run(const Arguments& args) {
    if (args.positional.size() != 2) return UsageError("expected LINK and FOLDER");
    const std::string& linkArg = args.positional[0];
    const std::string& folderArg = args.positional[1];

    std::error_code error;
    const fs::path folderPath(folderArg);
    if (folderArg.empty() || !fs::exists(folderPath, error)) {
        return ArgumentError("FOLDER '" + folderArg + "' does not exist");
    }
    if (!fs::is_directory(folderPath, error)) {
        return ArgumentError("FOLDER '" + folderArg + "' is not a folder");
    }
    // A full path, as the window's folder browser gives one.
    std::error_code noFullPath;
    const fs::path fullPath = fs::absolute(folderPath, noFullPath);

    const std::optional<Text> link = ToProgramText(linkArg);
    const std::optional<Text> folder = ToProgramText(noFullPath ? folderArg : fullPath.string());
    const std::optional<Text> name = ToProgramText(args.name);
    if (!link) return ArgumentError("LINK '" + linkArg + "' holds characters that GBK cannot represent");
    if (!folder) return ArgumentError("FOLDER '" + folderArg + "' holds characters that GBK cannot represent");
    if (!name) return ArgumentError("NAME '" + args.name + "' holds characters that GBK cannot represent");

    Terminal terminal(::isatty(STDERR_FILENO) == 1);
    DownloadReport report(terminal);
    platform::ConsoleRunTime runTime;
    ardelon::ArdelonApp app(runTime);

    // The run log is standard output: what the program adds at the end of the
    // log (the analysis) and in front of it (one line per picture), as it adds
    // it, so a terminal reads it oldest first.
    runTime.SetTextObserver([&terminal](int control, const Text& before, const Text& after) {
        if (control != ardelon::kLogLabel || after.size() <= before.size()) return;
        const size_t added = after.size() - before.size();
        if (after.compare(added, before.size(), before) == 0) {
            terminal.Output(ForTerminal(after.substr(0, added)));
        } else if (after.compare(0, before.size(), before) == 0) {
            terminal.Output(ForTerminal(after.substr(before.size())));
        }
    });
    Text pageStatus;
    app.SetAnalysisStatusObserver([&pageStatus](const Text& status) { pageStatus = status; });
    app.SetDownloadObserver(&report);
    if (args.maxFileSize) app.SetPictureSizeCap(*args.maxFileSize);
    if (!name->empty()) runTime.SetAnswer(*name);  // else the dialog is "cancelled": the dated default
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);

    // The folder first, then the link: setting the link box runs the analysis.
    runTime.SetControlText(ardelon::kFolderBox, *folder);
    runTime.SetControlText(ardelon::kUrlBox, *link);

    const int status = StatusNumber(pageStatus);
    if (status == 0 || status >= 400) {
        const std::string why = pageStatus.empty() ? "no response" : platform::Cp936ToUtf8(pageStatus);
        terminal.Problem("page '" + ShownAddress(linkArg) + "': " + why);
        app.ExitCleanUp();
        return kPageFailed;
    }

    report.Start(app.State().ImageMatchCount().value_or(0));
    runTime.Click(args.newFolder ? ardelon::kDownloadNewButton : ardelon::kDownloadButton);
    runTime.JoinThreads();
    terminal.EndProgress();
    app.ExitCleanUp();
    return report.Failed() ? kSomeFailed : kAllStored;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Arguments> args = ParseArguments(argc, argv, error);
    if (!args) return UsageError(error);
    if (args->help) {
        Write(stdout, kUsageText);
        return kAllStored;
    }
    if (args->version) {
        Write(stdout, std::string(kProgram) + " " + ARDELON_VERSION + "\n");
        return kAllStored;
    }
    return Run(*args);
}
