// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <istream>
#include <optional>
#include <string>

#include "cli/Options.h"

namespace ardelon {

// Where ardelon-get's configuration file is: ardelon/ardelon-get.conf in
// `configHome` ($XDG_CONFIG_HOME) when that is an absolute path, else in
// .config of `home` ($HOME); nothing when neither is usable. Either may be null.
std::optional<std::filesystem::path> ConfigFilePath(const char* configHome, const char* home);

// Reads the options of a configuration file from `in` into `into`: one long
// option per line as on the command line, "--name", "--name=value" or
// "--name value" (the value is the rest of the line after the blanks that
// follow the name, taken as it stands up to a comment); "#" at the start of a
// line or after a blank starts a comment, and blank lines are skipped. A line
// that is no option, names an option that has no place in a file (--help,
// --version, --config, --no-config, -P), or holds a bad value
// fails with "`name`:LINE: why" in `error`.
bool ReadConfig(std::istream& in, const std::string& name, Arguments& into, std::string& error);

// The same from the file at `path`; a missing file holds no options unless
// it `mustExist` (one named by --config). Only a regular file of at most
// 1 MiB is read: a FIFO, a device (a link to /dev/zero), a folder or a larger
// file fails with "`path`: why" in `error`, without waiting for a writer and
// without holding more than the bound.
bool ReadConfigFile(const std::filesystem::path& path, Arguments& into, std::string& error, bool mustExist = false);

}  // namespace ardelon
