// SPDX-License-Identifier: MIT
#include "cli/Options.h"

#include <functional>

#include "album/FileNames.h"
#include "cli/PageWalk.h"
#include "cli/ShownText.h"
#include "platform/http/HeaderText.h"
#include "platform/http/RequestHeaders.h"

namespace ardelon {

const std::string_view kUsageText =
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
    "  -nc, --no-clobber       do not fetch a picture whose file is already in FOLDER; it counts as stored\n"
    "  -f, --fail              store no file for an answer of 400 or more; the picture counts as failed\n"
    "                          (without it the answer's body is stored, as the server sent it)\n"
    "  -q, --quiet             no run log and no progress; problems are still told on standard error\n"
    "  -v, --verbose           tell each request line and each answer's status line on standard error\n"
    "  --pattern REGEX         find the pictures with REGEX (PCRE2 syntax) over the page's text\n"
    "                          instead: the address is group 'url', else group 1, else the match\n"
    "  --pictures              find the pictures in the page's markup instead: <img> (the largest\n"
    "                          srcset candidate, lazy-loading attributes), <picture>, a linked full\n"
    "                          size around a thumbnail, og:image; each address once\n"
    "  --next auto|REGEX       also fetch the pages that follow: auto follows rel=\"next\" links,\n"
    "                          REGEX a pattern's group 'url' or 1; the pictures are numbered on\n"
    "  --pages N               with --next, fetch at most N pages, 1 to 1000 (default 50)\n"
    "  --names number|original name the files by their place on the page (default) or after\n"
    "                          the last part of their address (made safe; -2, -3, ... on a clash)\n"
    "  --pad N                 write the numbers of the names with N digits at least, 0 to 9 (001.jpg)\n"
    "  --ext jpg|auto          give every file .jpg (default), or the extension its answer's\n"
    "                          Content-Type or first bytes show (.jpg .png .gif .webp .avif)\n"
    "  --album-name link|title name the folders of several albums, or the --new-folder folder\n"
    "                          without NAME, after the album's link (default) or its page's title\n"
    "  --download-archive FILE skip the pictures whose addresses FILE holds, and add those stored\n"
    "                          (an SQLite database; made when missing)\n"
    "  --timeout SECONDS       break off a picture that gets no byte for SECONDS (default 60;\n"
    "                          0: never); it is then fetched again as --retries allows;\n"
    "                          given, it is also the page request's bound for each phase\n"
    "  --connect-timeout SECONDS  give up connecting for a picture after SECONDS (default 30;\n"
    "                          0: as the system allows)\n"
    "  --max-time SECONDS      give up a request that is not done SECONDS after it began, however\n"
    "                          steadily bytes come (default: 300 for the page, none for a picture;\n"
    "                          0: none); a picture is then fetched again as --retries allows\n"
    "  --limit-rate RATE       download at most RATE bytes a second, all pictures together\n"
    "                          (K, M, G: KiB, MiB, GiB; 0: no limit)\n"
    "  --wait SECONDS          wait SECONDS between the starts of picture requests\n"
    "  --random-wait           wait 0.5 to 1.5 times --wait instead, each time anew\n"
    "  -U, --user-agent TEXT   send TEXT as the User-Agent of every request\n"
    "  -H, --header 'NAME: VALUE'  send this header line with every request (repeatable); it\n"
    "                          replaces the program's own of that NAME; 'NAME:' sends none\n"
    "  --referer URL           send URL as the Referer of every request; --referer=page sends\n"
    "                          each album's link as the Referer of its picture requests\n"
    "  --proxy [http://]HOST[:PORT]  fetch the page and the pictures through this HTTP proxy\n"
    "  --no-proxy              use no proxy, not even one of the environment (http_proxy, ...)\n"
    "  --no-config             do not read the configuration file\n"
    "  -h, --help              show this help and exit\n"
    "  --version               show the version and exit\n"
    "\n"
    "Standard output gets the run log: the number of pictures found, then one line per picture;\n"
    "with several albums each album's log follows a line that names its folder.\n"
    "When standard error is a terminal it shows a progress line while pictures come, and a summary\n"
    "line at the end of each album. Interrupted (Ctrl-C, SIGTERM, SIGHUP), the pictures in flight\n"
    "keep what came as N.jpg.part, which -c completes; the exit status is then 128 + the signal.\n"
    "A second interrupt ends at once.\n"
    "Exit status: 0 every picture stored, 1 some picture failed or a folder could not be made,\n"
    "2 wrong usage or bad input (nothing fetched), 3 the page could not be fetched, 4 the page came\n"
    "incomplete (the pictures found in what came are saved; also when a later page of --next did not\n"
    "come whole), 5 standard output could not be written.\n"
    "With several albums it is the worst of theirs, in the order 5, 3, 4, 1, 0.\n"
    "\n"
    "Options are first read from $XDG_CONFIG_HOME/ardelon/ardelon-get.conf (else\n"
    "~/.config/ardelon/ardelon-get.conf): one long option per line, as on the command line,\n"
    "without quotes; # starts a comment line. The command line's options come after them.\n";

namespace {

// A whole decimal number from `min` to `max`, or nothing.
std::optional<int> NumberIn(const std::string& text, int min, int max) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int number = std::stoi(text);
    if (number < min || number > max) return std::nullopt;
    return number;
}

// How an option takes its value.
enum class Takes {
    Nothing,     // a flag
    Value,       // the next argument, or the text after "="
    MaybeValue,  // only the text after "="; the option may stand alone
};

// One option: its names, how it takes its value, and what it sets. `set`
// gives false with `error` for a value it cannot take; `option` is the name
// as written, `arg` the whole argument.
struct Option {
    std::vector<std::string_view> names;
    Takes takes;
    std::function<bool(Arguments& args, const std::string& value, const std::string& option, const std::string& arg,
                       std::string& error)>
        set;
};

// One of `words` into `target` as its place in the list.
bool SetWord(int& target, const std::string& value, const std::string& option,
             const std::vector<std::string_view>& words, std::string& error) {
    for (size_t k = 0; k < words.size(); ++k) {
        if (value == words[k]) {
            target = static_cast<int>(k);
            return true;
        }
    }
    error = "option '" + option + "' takes ";
    for (size_t k = 0; k < words.size(); ++k)
        error += (k == 0 ? "'" : k + 1 == words.size() ? " or '" : ", '") + std::string(words[k]) + "'";
    error += ", not '" + ShownText(value) + "'";
    return false;
}

// A whole number from `min` to `max` into `target`.
bool SetNumber(int& target, const std::string& value, const std::string& option, int min, int max, std::string& error) {
    const std::optional<int> number = NumberIn(value, min, max);
    if (!number) {
        error = "option '" + option + "' takes a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", not '" + ShownText(value) + "'";
        return false;
    }
    target = *number;
    return true;
}

// Seconds into `target`.
bool SetSeconds(std::chrono::milliseconds& target, const std::string& value, const std::string& option,
                std::string& error) {
    const std::optional<std::chrono::milliseconds> seconds = ParseSeconds(value);
    if (!seconds) {
        error = "option '" + option + "' takes a number of seconds, not '" + ShownText(value) + "'";
        return false;
    }
    target = *seconds;
    return true;
}

// A header line of -H, -U or --referer: no line end may hide a second one.
bool FitsOneLine(const std::string& value, const std::string& option, std::string& error) {
    if (value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) return true;
    error = "option '" + option + "' takes no line break";
    return false;
}

// A flag that turns `field` on.
Option Flag(std::vector<std::string_view> names, bool Arguments::*field) {
    return {std::move(names), Takes::Nothing, [field](Arguments& a, auto&, auto&, auto&, auto&) {
                a.*field = true;
                return true;
            }};
}

// An option whose value `field` keeps as it was given.
template <typename Field>
Option Kept(std::vector<std::string_view> names, Field Arguments::*field) {
    return {std::move(names), Takes::Value, [field](Arguments& a, const std::string& value, auto&, auto&, auto&) {
                a.*field = value;
                return true;
            }};
}

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        Flag({"-h", "--help"}, &Arguments::help),
        Flag({"--version"}, &Arguments::version),
        {{"--new-folder"},
         Takes::MaybeValue,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             a.newFolder = true;
             a.name = value;
             // Only a folder inside FOLDER: "..", "../x" or "a/b" would be made elsewhere.
             if (value.empty() || IsSubFolderName(value)) return true;
             error = "option '" + option +
                     "' takes the NAME of one sub-folder of FOLDER (not '.' or '..', no '/'), not '" +
                     ShownText(value) + "'";
             return false;
         }},
        Flag({"-c", "--continue"}, &Arguments::resume),
        Flag({"-g", "--print-urls"}, &Arguments::printUrls),
        {{"-i", "--input-file"},
         Takes::Value,
         [](Arguments& a, const std::string& value, auto&, auto&, auto&) {
             a.inputFiles.push_back(value);
             return true;
         }},
        Kept({"--cookies"}, &Arguments::cookieFile),
        {{"--max-filesize"},
         Takes::Value,
         [](Arguments& a, const std::string& value, auto&, const std::string& arg, std::string& error) {
             a.maxFileSize = ParseSize(value);
             if (!a.maxFileSize) error = "invalid size in '" + ShownText(arg) + "'";
             return a.maxFileSize.has_value();
         }},
        {{"--jobs"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetNumber(a.jobs, value, option, 1, platform::kMostPicturesInFlight, error);
         }},
        {{"--retries"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetNumber(a.retries, value, option, 0, kMaxRetries, error);
         }},
        {{"--names"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             int style = 0;
             if (!SetWord(style, value, option, {"number", "original"}, error)) return false;
             a.naming.style = style == 0 ? PictureNaming::Style::Number : PictureNaming::Style::Original;
             return true;
         }},
        {{"--pad"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetNumber(a.naming.pad, value, option, 0, 9, error);
         }},
        {{"--ext"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             int ext = 0;
             if (!SetWord(ext, value, option, {"jpg", "auto"}, error)) return false;
             a.naming.extensionFromAnswer = ext == 1;
             return true;
         }},
        {{"--album-name"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             int name = 0;
             if (!SetWord(name, value, option, {"link", "title"}, error)) return false;
             a.titleFolders = name == 1;
             return true;
         }},
        Kept({"--download-archive"}, &Arguments::archiveFile),
        Flag({"-nc", "--no-clobber"}, &Arguments::noClobber),
        Flag({"-f", "--fail"}, &Arguments::failOnError),
        // Of -q and -v the later one wins, as in wget.
        {{"-q", "--quiet"},
         Takes::Nothing,
         [](Arguments& a, auto&, auto&, auto&, auto&) {
             a.verbose = false;
             return a.quiet = true;
         }},
        {{"-v", "--verbose"},
         Takes::Nothing,
         [](Arguments& a, auto&, auto&, auto&, auto&) {
             a.quiet = false;
             return a.verbose = true;
         }},
        Kept({"--pattern"}, &Arguments::pattern),
        Flag({"--pictures"}, &Arguments::markupPictures),
        Kept({"--next"}, &Arguments::next),
        {{"--pages"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             int pages = 0;
             if (!SetNumber(pages, value, option, 1, kMostPages, error)) return false;
             a.pages = pages;
             return true;
         }},
        {{"--timeout"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetSeconds(a.timeout.emplace(), value, option, error);
         }},
        {{"--connect-timeout"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetSeconds(a.connectTimeout.emplace(), value, option, error);
         }},
        {{"--max-time"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetSeconds(a.maxTime.emplace(), value, option, error);
         }},
        {{"--limit-rate"},
         Takes::Value,
         [](Arguments& a, const std::string& value, auto&, const std::string& arg, std::string& error) {
             const std::optional<std::uint64_t> rate =
                 value == "0" ? std::optional<std::uint64_t>(0) : ParseSize(value);
             if (!rate) error = "invalid rate in '" + ShownText(arg) + "'";
             a.limitRate = rate.value_or(0);
             return rate.has_value();
         }},
        {{"--wait"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             return SetSeconds(a.wait, value, option, error);
         }},
        Flag({"--random-wait"}, &Arguments::randomWait),
        {{"-U", "--user-agent"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             a.userAgent = value;
             return FitsOneLine(value, option, error);
         }},
        {{"-H", "--header"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             if (!FitsOneLine(value, option, error)) return false;
             platform::HeaderLine line;
             if (!platform::ParseHeaderLine(value, line)) {
                 error = "option '" + option + "' takes 'NAME: VALUE', not '" + ShownText(value) + "'";
                 return false;
             }
             a.headers.push_back(value);
             return true;
         }},
        {{"--referer"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             a.referer = value;
             return FitsOneLine(value, option, error);
         }},
        {{"--proxy"},
         Takes::Value,
         [](Arguments& a, const std::string& value, const std::string& option, auto&, std::string& error) {
             a.proxy = ParseProxy(value);
             if (!a.proxy) {
                 // Named without the user name and password it may carry.
                 const std::string shown = ShownAddress(value);
                 error = "option '" + option + "' takes an HTTP proxy as [http://]HOST[:PORT], not '" + shown + "'";
                 if (shown != ShownText(value)) error += " with a user name and password";
             }
             return a.proxy.has_value();
         }},
        {{"--no-proxy"},
         Takes::Nothing,
         [](Arguments& a, auto&, auto&, auto&, auto&) {
             a.proxy = "";
             return true;
         }},
        Flag({"--no-config"}, &Arguments::noConfig),
    };
    return options;
}

const Option* Find(const std::string& name) {
    for (const Option& option : Options()) {
        for (std::string_view known : option.names) {
            if (known == name) return &option;
        }
    }
    return nullptr;
}

}  // namespace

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

std::optional<std::chrono::milliseconds> ParseSeconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
    const auto digitsOnly = [](std::string_view digits) {
        return digits.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if ((whole.empty() && fraction.empty()) || whole.size() > 8 || !digitsOnly(whole) || !digitsOnly(fraction) ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    long long ms = whole.empty() ? 0 : std::stoll(std::string(whole)) * 1000;
    for (std::size_t i = 0, scale = 100; i < fraction.size() && scale > 0; ++i, scale /= 10) {
        ms += (fraction[i] - '0') * static_cast<long long>(scale);
    }
    if (ms > 366LL * 24 * 3600 * 1000) return std::nullopt;
    return std::chrono::milliseconds(ms);
}

std::optional<std::string> ParseProxy(std::string_view text) {
    if (platform::StartsWithIgnoringCase(text, "http://")) text.remove_prefix(7);
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.empty() || text.find_first_of("/@;=?# \t\r\n", 0) != std::string_view::npos ||
        text.find("://") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos && text.find(']', colon) == std::string_view::npos) {
        const std::string_view port = text.substr(colon + 1);
        if (colon == 0 || port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string::npos || std::stoi(std::string(port)) > 65535) {
            return std::nullopt;
        }
    }
    for (unsigned char c : text) {
        if (c < 0x21 || c > 0x7e) return std::nullopt;
    }
    return std::string(text);
}

bool ParseArguments(const std::vector<std::string>& args, Arguments& into, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            into.positional.push_back(arg);
            continue;
        }
        // The option's name and, for those that take one, its value.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos) value = arg.substr(equals + 1);
        if (name == "--") {
            if (value) {
                error = "option '--' takes no value";
                return false;
            }
            optionsEnded = true;
            continue;
        }
        const Option* option = Find(name);
        if (!option) {
            error = "unknown option '" + ShownText(arg) + "'";
            return false;
        }
        switch (option->takes) {
            case Takes::Nothing:
                if (value) {
                    error = "option '" + name + "' takes no value";
                    return false;
                }
                break;
            case Takes::Value:
                if (!value && i + 1 < args.size()) value = args[++i];
                if (!value) {
                    error = "option '" + name + "' needs a value";
                    return false;
                }
                break;
            case Takes::MaybeValue:
                break;
        }
        if (!option->set(into, value.value_or(""), name, arg, error)) return false;
    }
    return true;
}

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    Arguments parsed;
    if (!ParseArguments(args, parsed, error)) return std::nullopt;
    return parsed;
}

}  // namespace ardelon
