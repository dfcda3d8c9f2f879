// SPDX-License-Identifier: MIT
#include "cli/RunFolder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "cli/LinkWords.h"
#include "cli/ShownText.h"

namespace ardelon {
namespace {

namespace fs = std::filesystem;

// Makes `path` and its missing parents one by one, so that `made` names
// exactly those this call made, deepest first.
std::error_code MakeWithParents(const fs::path& path, MadeFolders& made) {
    std::vector<fs::path> missing;
    for (fs::path at = path; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
        if (!at.has_filename()) continue;  // "a/b/": the "a/b" of it
        std::error_code unknown;
        if (fs::exists(fs::symlink_status(at, unknown))) break;
        missing.push_back(at);
    }
    std::error_code why;
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (fs::create_directory(*at, why)) made.insert(made.begin(), *at);
        if (why) return why;
    }
    return why;
}

}  // namespace

std::optional<platform::FolderHandle> OpenRunFolder(const std::string& folder, MadeFolders& made, std::string& error) {
    made.clear();
    const std::string named = "FOLDER '" + ShownText(folder) + "'";
    std::error_code why;
    const fs::path path(folder);
    const fs::file_status status = fs::symlink_status(path, why);
    if (folder.empty()) {
        error = named + " does not exist";
        return std::nullopt;
    }
    // A full path, as the window's folder browser gives one, in any script:
    // the command line's bytes are the system's own form.
    std::error_code noFullPath;
    const fs::path fullPath = fs::absolute(path, noFullPath);
    const platform::SystemPath opening = platform::SystemPathOf(Utf8Text{noFullPath ? folder : fullPath.string()});
    if (!fs::exists(status)) {
        if (HasScheme(folder)) {
            error = named + " is a link, not a folder; give FOLDER last, or the folder with -P DIR";
            return std::nullopt;
        }
        why = MakeWithParents(path, made);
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
    platform::FolderHandle opened = platform::FolderHandle::Open(opening);
    if (!opened.IsOpen()) {
        error = named + " cannot be opened: " + opened.Error().message();
        return std::nullopt;
    }
    return opened;
}

bool RemoveMadeFoldersIfEmpty(const MadeFolders& made) {
    // rmdir, which takes only an empty folder: never a file or a link that
    // took a name meanwhile.
    std::size_t removed = 0;
    while (removed < made.size() && ::rmdir(made[removed].c_str()) == 0) ++removed;
    return removed > 0;
}

}  // namespace ardelon
