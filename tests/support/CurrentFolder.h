// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <system_error>

namespace ardelon::test {

// The process's current folder moved into `folder` for the object's life, so
// that a relative path a test provokes lands in a folder of the test's own,
// whatever the folder the tests were started in holds; back where it was when
// the object goes.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() {
        std::error_code ignored;
        std::filesystem::current_path(before_, ignored);
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path before_;
};

}  // namespace ardelon::test
