// SPDX-License-Identifier: MIT
#include "cli/ConfigFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "cli/ShownText.h"

namespace ardelon {
namespace {

// Far past any real configuration, and a bound on what a file that is no
// configuration (a link to a device, say) can make us hold.
constexpr std::size_t kLineBytesCap = 64 * 1024;
constexpr int kLinesCap = 10000;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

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

std::optional<std::filesystem::path> ConfigFilePath(const char* configHome, const char* home) {
    if (configHome && configHome[0] == '/') return std::filesystem::path(configHome) / "ardelon" / "ardelon-get.conf";
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "ardelon" / "ardelon-get.conf";
    return std::nullopt;
}

bool ReadConfig(std::istream& in, const std::string& name, Arguments& into, std::string& error) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const auto fail = [&](const std::string& why) {
            error = ShownText(name) + ":" + std::to_string(number) + ": " + why;
            return false;
        };
        if (number > kLinesCap) return fail("too many lines");
        if (line.size() > kLineBytesCap) return fail("line too long");
        const std::string text = WithoutComment(Trimmed(line));
        if (text.empty()) continue;
        // "--name value" is taken as "--name=value", so that a value may hold
        // blanks and an option whose value may be left out gets it too.
        std::size_t end = text.find_first_of(" \t=");
        const std::string option = text.substr(0, end);
        if (option.size() < 3 || option.rfind("--", 0) != 0) {
            return fail("expected a long option (--name or --name VALUE), not '" + ShownText(text) + "'");
        }
        std::string arg = option;
        if (end != std::string::npos) {
            if (text[end] != '=') {
                while (end < text.size() && IsBlank(text[end])) ++end;
                --end;
            }
            arg += "=" + text.substr(end + 1);
        }
        std::string why;
        if (!ParseArguments({arg}, into, why, OptionSource::ConfigFile)) return fail(why);
    }
    if (in.bad()) {
        error = ShownText(name) + ": cannot be read";
        return false;
    }
    return true;
}

bool ReadConfigFile(const std::filesystem::path& path, Arguments& into, std::string& error, bool mustExist) {
    std::error_code noStatus;
    if (!mustExist && !std::filesystem::exists(path, noStatus) && !noStatus) return true;
    if (std::filesystem::is_directory(path, noStatus)) {
        error = ShownText(path.string()) + ": is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = ShownText(path.string()) + ": " + std::strerror(errno);
        return false;
    }
    return ReadConfig(in, path.string(), into, error);
}

}  // namespace ardelon
