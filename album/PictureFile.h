// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/system/ExtendedAttributes.h"
#include "platform/system/FileStore.h"
#include "platform/system/FolderHandle.h"

namespace ardelon {

// The file a picture's body goes into while it comes: a StagedFile of the
// picture's folder, written on the job's thread, or by the job's file writer
// (FileWriter::Stage). Either way it behaves as a StagedFile: Usable tells
// whether every byte written so far is kept, and CommitAs names it.
class PictureFile {
public:
    virtual ~PictureFile() = default;
    virtual bool Write(const unsigned char* data, std::size_t size) = 0;
    virtual bool WriteCopyOf(const platform::FolderEntry& source, std::uint64_t bytes) = 0;
    virtual bool Usable() = 0;
    virtual void SetModified(std::int64_t secondsSince1970) = 0;
    // As the StagedFile's: the digest of the bytes from now on, the
    // attributes it gets when named.
    virtual void KeepDigest() = 0;
    virtual void SetAttributes(platform::FileAttributes attributes) = 0;
    virtual platform::WriteResult CommitAs(const platform::FolderEntry& other) = 0;
    // The staged file itself, its time set, for the thread that writes it
    // once every write handed over is done.
    virtual platform::StagedFile& Staged() = 0;
};

// A picture file written on the calling thread.
std::unique_ptr<PictureFile> StagedHere(const platform::FolderEntry& target);

}  // namespace ardelon
