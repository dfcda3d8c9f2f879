// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <system_error>

#include "platform/system/SystemPath.h"

namespace ardelon::platform {

// A folder opened once and then named by what was opened, not by its path:
// files made relative to it land in that folder even when its path is taken
// away meanwhile, or given to a symbolic link that points elsewhere. Copies
// share the one open folder. Paths and names are in the system's form.
class FolderHandle {
public:
    // How the last part of a path is taken when it is a symbolic link.
    enum class LastLink {
        Refused,   // the folder opened is the one at the path itself, or none
        Followed,  // as any path is followed (the folder of a file's path)
    };

    FolderHandle() = default;  // no folder

    // The folder at `path`. Links on the way to it are followed: they are
    // the user's own choice of where the folder is.
    static FolderHandle Open(const SystemPath& path, LastLink last = LastLink::Refused);

    bool IsOpen() const { return descriptor_ != nullptr; }
    // Why the folder is not open.
    std::error_code Error() const { return error_; }
    // The path it was opened by, or made of its parent's and its own name.
    const SystemPath& Path() const { return path_; }
    // The open folder's descriptor, for the calls relative to it; -1 for none.
    int Descriptor() const;

    // The folder `name` inside this one; never one a symbolic link points to.
    FolderHandle OpenFolder(const SystemPath& name) const;
    // Makes the folder `name` inside this one; the error when it was not made
    // (it exists already, say).
    std::error_code MakeFolder(const SystemPath& name) const;
    // Removes the folder `name` inside this one when it is empty.
    bool RemoveEmptyFolder(const SystemPath& name) const;
    // Whether anything (a dangling link too) has the name `name` here.
    bool Holds(const SystemPath& name) const;
    // Whether closing a file of this folder's file system may report an
    // error of a write that was delayed until then (a network file system, a
    // user-space one, say); false for the local disk file systems whose close
    // reports nothing. Found once for all copies.
    bool ReportsAtClose() const;

private:
    // Takes `fd` as this handle's folder, or the error of the call that gave -1.
    void Adopt(int fd);

    struct Owned;  // closes the descriptor with the last copy
    std::shared_ptr<const Owned> descriptor_;
    std::error_code error_ = std::make_error_code(std::errc::bad_file_descriptor);
    SystemPath path_;
};

// A name inside an open folder: where a file is, found again by the open
// folder rather than by the folder's path.
struct FolderEntry {
    FolderHandle folder;
    SystemPath name;
};

// The entry that `path` names at this moment: the folder of the path, opened
// as the path leads to it, and the name after its last separator.
FolderEntry EntryOfPath(const SystemPath& path);

}  // namespace ardelon::platform
