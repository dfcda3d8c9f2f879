// SPDX-License-Identifier: MIT
#include "album/PictureFile.h"

namespace ardelon {
namespace {

class HereFile final : public PictureFile {
public:
    explicit HereFile(const platform::FolderEntry& target) : file_(target) {}
    bool Write(const unsigned char* data, std::size_t size) override { return file_.Write(data, size); }
    bool WriteCopyOf(const platform::FolderEntry& source, std::uint64_t bytes) override {
        return file_.WriteCopyOf(source, bytes);
    }
    bool Usable() override { return file_.Usable(); }
    void SetModified(std::int64_t secondsSince1970) override { file_.SetModified(secondsSince1970); }
    void KeepDigest() override { file_.KeepDigest(); }
    void SetAttributes(platform::FileAttributes attributes) override { file_.SetAttributes(std::move(attributes)); }
    platform::WriteResult CommitAs(const platform::FolderEntry& other) override { return file_.CommitAs(other); }
    platform::StagedFile& Staged() override { return file_; }

private:
    platform::StagedFile file_;
};

}  // namespace

std::unique_ptr<PictureFile> StagedHere(const platform::FolderEntry& target) {
    return std::make_unique<HereFile>(target);
}

}  // namespace ardelon
