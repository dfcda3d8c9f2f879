// SPDX-License-Identifier: MIT
#include "cli/ConfigFile.h"

#include <cstring>
#include <sstream>

#include "cli/ShownText.h"
#include "platform/system/RegularFile.h"

namespace ardelon {
namespace {

// Far past any real configuration.
constexpr std::size_t kLineBytesCap = 64 * 1024;
// Blank and comment lines count towards this bound too.
constexpr int kLinesCap = 10000;
// The whole file: what it can make us hold, every value of it together.
constexpr std::size_t kFileBytesCap = 1024 * 1024;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The end also loses "\r", so a file with CR LF line ends reads like one with LF. A line of blanks
// alone gives an empty text: the first loop brings start up to end, and the second then has
// nothing to do.
std::string Trimmed(const std::string& line) {
    std::size_t start = 0, end = line.size();
    while (start < end && IsBlank(line[start])) ++start;
    while (end > start && (IsBlank(line[end - 1]) || line[end - 1] == '\r')) --end;
    return line.substr(start, end - start);
}

// The line without its comment: "#" at its start, or after a blank, starts
// one, as in a shell; a "#" inside a word ("--referer http://a/#top") stays.
std::string WithoutComment(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#' && (i == 0 || IsBlank(text[i - 1]))) return Trimmed(text.substr(0, i));
    }
    return text;
}

}  // namespace

// Each pointer is tested before its first character is read, since either may be null. An empty or
// relative configHome is passed over in favour of home, not reported.
std::optional<std::filesystem::path> ConfigFilePath(const char* configHome, const char* home) {
    if (configHome && configHome[0] == '/') return std::filesystem::path(configHome) / "ardelon" / "ardelon-get.conf";
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "ardelon" / "ardelon-get.conf";
    return std::nullopt;
}

// Lines go through ParseArguments one at a time as they are read, so when a line fails, the
// options of the lines before it have already been handed over with `into`.
bool ReadConfig(std::istream& in, const std::string& name, Arguments& into, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto fail = [&](const std::string& why) {
            error = ShownText(name) + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (number > kLinesCap) return fail("too many lines");
        if (line.size() > kLineBytesCap) return fail("line too long");
        // Trimmed first, so that a "#" behind leading blanks stands at index 0 and makes the whole
        // line a comment.
        const std::string text = WithoutComment(Trimmed(line));
        if (text.empty()) continue;
        // "--name value" is taken as "--name=value", so that a value may hold
        // blanks and an option whose value may be left out gets it too.
        std::size_t end = text.find_first_of(" \t=");
        // Without a blank or "=", end is npos and the whole text is the option.
        const std::string option = text.substr(0, end);
        // The length test turns away a bare "--", which has the right prefix but no name.
        if (option.size() < 3 || option.rfind("--", 0) != 0) {
            return fail("expected a long option (--name or --name VALUE), not '" + ShownText(text) + "'");
        }
        std::string arg = option;
        if (end != std::string::npos) {
            if (text[end] != '=') {
                while (end < text.size() && IsBlank(text[end])) ++end;
                // Back onto the last blank, so that end + 1 is where the value starts, as it is
                // after "=". For "--name  value" end goes from 6 to 8 and back to 7, and the value
                // is taken from 8. The text is trimmed, so a blank inside it always has something
                // after it.
                --end;
            }
            arg += "=" + text.substr(end + 1);
        }
        std::string why;
        if (!ParseArguments({arg}, into, why, OptionSource::ConfigFile)) return fail(why);
    }
    // getline ends the loop at the end of the input and on a read error alike; only bad() tells
    // them apart.
    if (in.bad()) {
        error = ShownText(name) + ": cannot be read";
        return false;
    }
    return true;
}

bool ReadConfigFile(const std::filesystem::path& path, Arguments& into, std::string& error, bool mustExist) {
    std::string bytes;
    int why = 0;
    switch (platform::ReadRegularFile(path, kFileBytesCap, bytes, why)) {
        case platform::RegularFileRead::Read:
            break;
        case platform::RegularFileRead::Missing:
            // Success with `into` untouched, so an absent file that nobody named changes nothing.
            if (!mustExist) return true;
            error = ShownText(path.string()) + ": " + std::strerror(why);
            return false;
        case platform::RegularFileRead::Folder:
            error = ShownText(path.string()) + ": is a folder";
            return false;
        case platform::RegularFileRead::NotRegular:
            error = ShownText(path.string()) + ": is not a regular file";
            return false;
        case platform::RegularFileRead::TooLarge:
            error = ShownText(path.string()) + ": is larger than " + std::to_string(kFileBytesCap >> 20) +
                    " MiB, far beyond any configuration";
            return false;
        case platform::RegularFileRead::Failed:
            error = ShownText(path.string()) + ": " + std::strerror(why);
            return false;
    }
    std::istringstream in(bytes);
    return ReadConfig(in, path.string(), into, error);
}

}  // namespace ardelon
