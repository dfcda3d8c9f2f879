// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/FolderHandle.h"

namespace ardelon {

// The folders a run made for FOLDER: FOLDER itself first, then each parent
// that was made with it.
using MadeFolders = std::vector<std::filesystem::path>;

// The folder a run saves into (FOLDER or -P's DIR, UTF-8, in any script), made with its
// parents when nothing is there (`made` then names them), as wget -P and curl
// --create-dirs make theirs; then checked to be a folder that is no symbolic
// link, and opened by its full path, before any page is asked for: every file
// of the run is made in this folder, whatever its path leads to later. A
// missing folder whose name holds "://" is not made: it is a link given where
// FOLDER was expected. Nothing, with `error` naming `folder`, otherwise.
std::optional<platform::FolderHandle> OpenRunFolder(const std::string& folder, MadeFolders& made, std::string& error);

// Removes the folders of `made` again, FOLDER first, each only while it is
// empty (a run that stored nothing leaves none of them behind); whether
// FOLDER went.
bool RemoveMadeFoldersIfEmpty(const MadeFolders& made);

}  // namespace ardelon
