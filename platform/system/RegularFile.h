// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/system/FolderHandle.h"

namespace ardelon::platform {

enum class RegularFileRead { Read, Missing, Folder, NotRegular, TooLarge, Failed };

// The bytes of the file at `path` into `bytes`, as long as they are at most
// `maxBytes`. Only a regular file is read: it is opened without waiting (a
// FIFO would wait for a writer) and judged by the descriptor opened, so that
// a name turned meanwhile to a device such as /dev/zero is not read either.
// TooLarge stops reading at the first byte beyond the bound, so a file that
// grows while it is read costs no more. `error` gets errno for Failed.
RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                                int& error);
// The same for the file `entry` names in its open folder; a symbolic link
// there is NotRegular.
RegularFileRead ReadRegularFile(const FolderEntry& entry, std::size_t maxBytes, std::string& bytes, int& error);

}  // namespace ardelon::platform
