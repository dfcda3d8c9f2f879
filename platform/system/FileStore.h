// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/Types.h"
#include "platform/digest/Sha256.h"
#include "platform/system/ExtendedAttributes.h"
#include "platform/system/FolderHandle.h"

namespace ardelon::platform {

// Files and folders named by paths in the system's form (SystemPath: the
// window converts its GBK texts once, the terminal gives its UTF-8 as it is),
// so folders and names in any script work. Each file is named either by a path, whose folder is found at that
// moment, or as an entry of a folder opened before (FolderHandle), which stays
// the folder it was however its path changes; a path is taken as the entry of
// its folder, so both forms behave alike.

// NoSpace: a write failed because the file system holding the file is full
// (or the user's quota is spent), so others there will fail alike.
enum class WriteResult { Stored, Failed, NoSpace };

// A file written piece by piece that gets its name only when it is done: the
// bytes go into an unnamed temporary file in the target's folder (a named one,
// removed on every path, where the file system has no unnamed ones), and
// Commit puts it in place of `path`. So the file at `path` holds all that one
// writer wrote (the old file or the new one, never none), two writers
// of one name never mix (the last to commit wins), and nothing is left behind
// when the program ends mid-write (a quick exit removes the named ones with
// RemoveStagedNames; those a killed process left go when a later run stages
// a file in their folder, see StagedNames.h). The folder is the one `path` names when the StagedFile is
// made; Commit names the file in that folder. Only a plain file at `path` is replaced: a
// symbolic link, a pipe or a folder there stores nothing. A write that fails
// part-way (a full disk) stores nothing, and what `path` held stays.
class StagedFile {
public:
    explicit StagedFile(const SystemPath& path);
    explicit StagedFile(const FolderEntry& target);
    ~StagedFile();  // drops the bytes unless Commit stored them
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // False when the temporary file could not be made or a write failed; the
    // file then stores nothing.
    bool Write(const unsigned char* data, std::size_t size);
    // Writes the first `bytes` bytes of the plain file at `source`; false, and
    // the file stores nothing, when it has fewer or cannot be read.
    bool WriteCopyOf(const SystemPath& source, std::uint64_t bytes);
    bool WriteCopyOf(const FolderEntry& source, std::uint64_t bytes);
    // Whether the bytes written so far are all kept.
    bool Usable() const { return !failed_; }
    // Whether a write failed for want of room on its file system.
    bool NoSpace() const { return noSpace_; }
    // The time of last change the file gets when it is named (seconds since
    // 1970, UTC), instead of the time of its last write.
    void SetModified(std::int64_t secondsSince1970) { modified_ = secondsSince1970; }
    // From now on every byte written is added to the file's SHA-256 digest;
    // asked before the first write, it is the digest of all the file holds.
    void KeepDigest();
    // The digest kept (64 hexadecimal digits); empty when none is kept.
    std::string Sha256Hex();
    // The extended attributes the file gets when it is named, before it has
    // its name. Attributes that cannot be set do not keep the file from being
    // named: AttributesError tells why they are missing.
    void SetAttributes(FileAttributes attributes) { attributes_ = std::move(attributes); }
    // After the naming: 0, or the errno of the attribute that was not set.
    int AttributesError() const { return attributesError_; }
    // Names the file `path`; once only.
    WriteResult Commit();
    // Names the file `otherPath` instead, which may lie in another folder: a
    // folder of the same file system takes the file as it is, another file
    // system a copy of its bytes. Once only, as Commit.
    WriteResult CommitAs(const SystemPath& otherPath);
    WriteResult CommitAs(const FolderEntry& other);

private:
    WriteResult CopyToOtherFileSystem();

    FolderEntry target_;
    FolderHandle staging_;  // the folder that holds the temporary file
    std::string tempName_;  // the named temporary file in it; empty for an unnamed one
    int fd_ = -1;
    bool failed_ = false;
    bool noSpace_ = false;
    std::optional<std::int64_t> modified_;
    std::unique_ptr<Sha256> digest_;
    FileAttributes attributes_;
    int attributesError_ = 0;
};

// What a plain file holds and when it last changed.
struct PlainFileFacts {
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // seconds since 1970, UTC
};
// The facts of the plain file at `path`; nothing when there is none (a link,
// a folder or nothing at all).
std::optional<PlainFileFacts> PlainFile(const SystemPath& path);
std::optional<PlainFileFacts> PlainFile(const FolderEntry& entry);

// Whether anything (a file, a folder, a link) is at `entry`.
bool Exists(const FolderEntry& entry);
// Removes the plain file at `entry`; anything else there stays.
bool RemovePlainFile(const FolderEntry& entry);
// Gives the plain file at `from` the name `to`, in place of a plain file
// there; anything but a plain file at either stays.
bool RenamePlainFile(const FolderEntry& from, const FolderEntry& to);

// Creates one folder; the parent must exist. False when it was not created
// (it exists already, say).
bool CreateFolder(const SystemPath& path);
bool CreateFolder(const FolderEntry& entry);

// The folder that holds the running program, and making it the current
// directory of the process.
SystemPath ProgramFolder();
void MakeProgramFolderCurrent();

}  // namespace ardelon::platform
