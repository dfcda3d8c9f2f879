// SPDX-License-Identifier: MIT
// ardelon-get: the window's download from a terminal. The same handlers and
// worker run on a console run time; this file only feeds them the command
// line and turns what they do into terminal output and an exit status.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
#include "datetime/DateTimeText.h"
#include "platform/CodePage.h"
#include "platform/FileStore.h"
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
    kAllStored = 0,       // every picture stored with bytes, no error status (also: no pictures)
    kSomeFailed = 1,      // a picture came empty, with an error status, broken off, or was not
                          // written; or the new folder could not be made
    kUsage = 2,           // wrong usage, or FOLDER is not an existing folder
    kPageFailed = 3,      // no album page came
    kPageIncomplete = 4,  // the page came incomplete; the pictures found in it were saved
    kOutputLost = 5,      // standard output could not take the log; no further picture was fetched
};

constexpr std::string_view kUsageText =
    "Usage: ardelon-get [--new-folder[=NAME]] [--max-filesize=SIZE] [--jobs N] LINK FOLDER\n"
    "       ardelon-get --help | --version\n"
    "\n"
    "Saves every picture of the album page at LINK into FOLDER as 1.jpg, 2.jpg, ...\n"
    "\n"
    "  --new-folder[=NAME]  save into a new sub-folder NAME of FOLDER instead;\n"
    "                       without NAME it is named after the current date and time\n"
    "  --max-filesize=SIZE  keep at most SIZE bytes of a picture (K, M, G: KiB, MiB, GiB;\n"
    "                       default 1G); a larger one counts as broken off\n"
    "  --jobs N             fetch up to N pictures at once (1 to 16, default 6); the files\n"
    "                       and the log keep the order of the page\n"
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Standard output gets the run log: the number of pictures found, then one line per picture.\n"
    "Exit status: 0 every picture stored, 1 some picture failed or the new folder could not be made,\n"
    "2 wrong usage or no such FOLDER, 3 the page could not be fetched, 4 the page came incomplete\n"
    "(the pictures found in what came are saved), 5 standard output could not be written.\n";

// False when the stream did not take every byte (closed, full).
bool Write(std::FILE* stream, std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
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
    int jobs = platform::kDefaultPicturesInFlight;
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
        } else if (arg == "--jobs" || arg.rfind("--jobs=", 0) == 0) {
            std::string value = arg.size() > 6 ? arg.substr(7) : (i + 1 < argc ? argv[++i] : "");
            const bool digits = !value.empty() && value.size() <= 2 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            args.jobs = digits ? std::stoi(value) : 0;
            if (args.jobs < 1 || args.jobs > platform::kMostPicturesInFlight) {
                error = "--jobs takes a number from 1 to " + std::to_string(platform::kMostPicturesInFlight);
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

// Text that came from elsewhere (a server, a page, a file name), in UTF-8, as
// it may be shown on a terminal: control characters (C0, DEL, C1) written as
// \xNN, so that it cannot send escape sequences that retitle, clear or
// recolour the terminal.
std::string ShownText(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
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

// A program text (GBK) from elsewhere, as it may be shown.
std::string ShownProgramText(const Text& gbk) { return ShownText(platform::Cp936ToUtf8(gbk)); }

// An address (UTF-8) as it may be shown: without the user name and password a
// link can carry, and escaped as ShownText escapes, so that a page can neither
// reveal a credential nor send escape sequences to the terminal.
std::string ShownAddress(std::string utf8) {
    const size_t scheme = utf8.find("://");
    if (scheme != std::string::npos) {
        const size_t host = scheme + 3;
        const size_t end = std::min(utf8.find_first_of("/?#", host), utf8.size());
        const size_t at = utf8.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= host && at < end) utf8.erase(host, at + 1 - host);
    }
    return ShownText(utf8);
}

// Line ends of the log as a terminal wants them.
std::string ForTerminal(std::string_view logText) {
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

    // False once standard output has refused the log (closed, or on a full
    // device): that is told once on standard error, and nothing more is
    // written to it.
    bool Output(const std::string& lines) {
        std::lock_guard lock(mutex_);
        if (outputLost_) return false;
        HideProgress();
        if (!Write(stdout, lines)) {
            outputLost_ = true;
            const std::string why = std::strerror(errno);
            Write(stderr, std::string(kProgram) + ": cannot write the log to standard output (" + why +
                              "); no further picture is fetched\n");
        }
        DrawProgress();
        return !outputLost_;
    }

    bool OutputLost() {
        std::lock_guard lock(mutex_);
        return outputLost_;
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
    bool outputLost_ = false;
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
            wrong.push_back(fetch.error.empty() ? "no bytes" : "no bytes (" + ShownText(fetch.error) + ")");
        } else if (!fetch.complete) {
            // The file holds what came before the break: a damaged picture.
            const std::string received = std::to_string(fetch.bytes);
            wrong.push_back("broken off after " + received + " bytes (" + ShownText(fetch.error) + ")");
        }
        if (outcome.written != platform::WriteResult::Stored) {
            wrong.push_back("could not write " + ShownProgramText(outcome.path));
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

// Why a transfer did not end whole, for the user.
std::string TransferProblem(const platform::TransferReport& transfer) {
    using platform::TransferEnd;
    std::string why;
    switch (transfer.end) {
    case TransferEnd::Whole: break;
    case TransferEnd::RedirectLoop: why = "more redirects than are followed"; break;
    case TransferEnd::RedirectRefused:
        why = "redirected to an address that is not fetched (only http and https are)";
        break;
    case TransferEnd::BrokenBeforeBody: why = "the transfer broke before any of the page came"; break;
    case TransferEnd::Cut: why = "the page ended before the length it announced"; break;
    case TransferEnd::Stalled: why = "nothing more of the page came within the time-out"; break;
    case TransferEnd::BrokenChunking: why = "the page's chunked transfer was malformed"; break;
    case TransferEnd::TooLarge: why = "the page passed the size cap"; break;
    case TransferEnd::CodingRefused: why = "the page came in a transfer coding that is not read"; break;
    case TransferEnd::HeadersTooLarge: why = "the header or trailer lines passed their size cap"; break;
    }
    if (!transfer.detail.empty()) why += " (" + ShownText(transfer.detail) + ")";
    return why;
}

enum class PageFetched { No, Partly, Whole };

struct PageVerdict {
    PageFetched fetched = PageFetched::Whole;
    std::string why;  // for the user, when not whole
};

// Whether the album page came, from the page request's status text, how its
// transfer ended and whether any of the page arrived.
PageVerdict JudgePage(const Text& status, const platform::TransferReport& transfer, bool pageEmpty) {
    using platform::TransferEnd;
    PageVerdict verdict;
    const int number = StatusNumber(status);
    const bool noResponse = transfer.end == TransferEnd::RedirectLoop ||
                            transfer.end == TransferEnd::RedirectRefused ||
                            transfer.end == TransferEnd::BrokenBeforeBody ||
                            transfer.end == TransferEnd::CodingRefused;
    if (number == 0 || number >= 400 || noResponse || (transfer.end != TransferEnd::Whole && pageEmpty)) {
        verdict.fetched = PageFetched::No;
        std::vector<std::string> parts;
        if (!status.empty()) parts.push_back(ShownProgramText(status));
        if (transfer.end != TransferEnd::Whole) parts.push_back(TransferProblem(transfer));
        if (parts.empty()) parts.push_back("no response");
        for (size_t k = 0; k < parts.size(); ++k) verdict.why += (k == 0 ? "" : "; ") + parts[k];
    } else if (transfer.end != TransferEnd::Whole) {
        verdict.fetched = PageFetched::Partly;
        verdict.why = TransferProblem(transfer);
    }
    return verdict;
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
    // it, so a terminal reads it oldest first. Once standard output refuses
    // it, the shared state is released: the worker ends after the picture it
    // has stored, and starts no other.
    runTime.SetTextObserver([&terminal, &app](int control, platform::ConsoleRunTime::TextChange change,
                                              std::string_view text) {
        if (control != ardelon::kLogLabel || change == platform::ConsoleRunTime::TextChange::Replaced) return;
        if (!terminal.Output(ForTerminal(text))) app.ExitCleanUp();
    });
    Text pageStatus;
    platform::TransferReport transfer;
    app.SetAnalysisStatusObserver([&](const Text& status, const platform::TransferReport& how) {
        pageStatus = status;
        transfer = how;
    });
    app.SetDownloadObserver(&report);
    if (args.maxFileSize) app.SetPictureSizeCap(*args.maxFileSize);
    app.SetPicturesInFlight(args.jobs);
    runTime.CreateMainWindow(ardelon::MainWindowSpec(), app);

    // The folder first, then the link: setting the link box runs the analysis.
    runTime.SetControlText(ardelon::kFolderBox, *folder);
    runTime.SetControlText(ardelon::kUrlBox, *link);
    if (terminal.OutputLost()) {
        app.ExitCleanUp();
        return kOutputLost;
    }

    const PageVerdict verdict = JudgePage(pageStatus, transfer, app.State().PageSource()->empty());
    if (verdict.fetched == PageFetched::No) {
        terminal.Problem("page '" + ShownAddress(linkArg) + "': " + verdict.why);
        app.ExitCleanUp();
        return kPageFailed;
    }
    if (verdict.fetched == PageFetched::Partly) {
        terminal.Problem("page '" + ShownAddress(linkArg) + "' came incomplete: " + verdict.why +
                         "; the pictures found in what came are saved");
    }

    if (args.newFolder) {
        // The new folder is made here, before any picture is fetched, so that
        // one that cannot be made is told once, not once per picture. The
        // handler is handed the same name (the dated default included) and
        // stores into the folder, which then exists, as into any existing one.
        const Text nameText = name->empty() ? ardelon::DateTimeToText() : *name;
        const std::string target = platform::Cp936ToUtf8(*folder + platform::kPathSeparator + nameText);
        std::error_code notMade;
        fs::create_directory(fs::path(target), notMade);
        if (notMade || !fs::is_directory(fs::path(target), notMade)) {
            const std::string why = notMade ? notMade.message() : "something that is no folder has that name";
            terminal.Problem("cannot make the folder '" + ShownText(target) + "': " + why);
            app.ExitCleanUp();
            return kSomeFailed;
        }
        runTime.SetAnswer(nameText);
    }

    report.Start(app.State().ImageMatchCount().value_or(0));
    runTime.Click(args.newFolder ? ardelon::kDownloadNewButton : ardelon::kDownloadButton);
    runTime.JoinThreads();
    terminal.EndProgress();
    app.ExitCleanUp();
    if (terminal.OutputLost()) return kOutputLost;
    if (verdict.fetched == PageFetched::Partly) return kPageIncomplete;
    return report.Failed() ? kSomeFailed : kAllStored;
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
        Write(stdout, kUsageText);
        return kAllStored;
    }
    if (args->version) {
        Write(stdout, std::string(kProgram) + " " + ARDELON_VERSION + "\n");
        return kAllStored;
    }
    return Run(*args);
}
