// SPDX-License-Identifier: MIT
#include "cli/RunFolder.h"

#include <filesystem>
#include <system_error>

#include "cli/CommandLineText.h"
#include "cli/LinkWords.h"
#include "cli/ShownText.h"

namespace ardelon {

std::optional<platform::FolderHandle> OpenRunFolder(const std::string& folder, bool& made, std::string& error) {
    namespace fs = std::filesystem;
    made = false;
    const std::string named = "FOLDER '" + ShownText(folder) + "'";
    std::error_code why;
    const fs::path path(folder);
    const fs::file_status status = fs::symlink_status(path, why);
    if (folder.empty()) {
        error = named + " does not exist";
        return std::nullopt;
    }
    // A full path, as the window's folder browser gives one; checked before
    // anything is made of it.
    std::error_code noFullPath;
    const fs::path fullPath = fs::absolute(path, noFullPath);
    const std::optional<Text> text = ToProgramText(noFullPath ? folder : fullPath.string());
    if (!text) {
        error = named + " holds characters that GBK cannot represent";
        return std::nullopt;
    }
    if (!fs::exists(status)) {
        if (HasScheme(folder)) {
            error = named + " is a link, not a folder; give FOLDER last, or the folder with -P DIR";
            return std::nullopt;
        }
        made = fs::create_directories(path, why);
        if (why) {
            error = named + " cannot be made: " + why.message();
            return std::nullopt;
        }
    }
    // The folder itself, not whatever a link of that name leads to: a link
    // can be turned elsewhere while the run goes on.
    if (fs::is_symlink(fs::symlink_status(path, why))) {
        error = named + " is a symbolic link; give the folder it leads to";
        return std::nullopt;
    }
    if (!fs::is_directory(path, why)) {
        error = named + " is not a folder";
        return std::nullopt;
    }
    platform::FolderHandle opened = platform::FolderHandle::Open(*text);
    if (!opened.IsOpen()) {
        error = named + " cannot be opened: " + opened.Error().message();
        return std::nullopt;
    }
    return opened;
}

}  // namespace ardelon
