// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace ardelon::test {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path as UTF-8 text.
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The whole content of a file, or the empty string when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);
// Makes `file` hold exactly `bytes`.
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace ardelon::test
