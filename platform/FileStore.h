// SPDX-License-Identifier: MIT
#pragma once

#include "common/Types.h"

namespace ardelon::platform {

// Files and folders named by program (GBK) texts. Paths are converted to the
// file system's encoding (UTF-8) at the last moment, so Chinese folder names
// work.

// The separator between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

enum class WriteResult { Stored, Busy, Failed };

// Creates the file at `path`, or empties an existing one, and writes `bytes`.
// The file is held for exclusive use while it is written: a write that finds
// it busy (another thread of ours is writing it) stores nothing, so a file
// never mixes two writes. An empty path, a file that cannot be created, or
// anything at `path` but a plain file (a symbolic link, a pipe, a folder)
// stores nothing. A write that fails part-way (a full disk) removes the file
// rather than leave part of the bytes.
WriteResult WriteWholeFile(const Text& path, const ByteSet& bytes);

// Creates one folder; the parent must exist. False when it was not created
// (it exists already, say).
bool CreateFolder(const Text& path);

// The folder that holds the running program, and making it the current
// directory of the process.
Text ProgramFolder();
void MakeProgramFolderCurrent();

}  // namespace ardelon::platform
