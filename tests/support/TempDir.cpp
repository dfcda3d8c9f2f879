// SPDX-License-Identifier: MIT
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace ardelon::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ardelon-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern's own buffer; on failure it returns null and path_
    // stays empty.
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // With an error_code, a failed removal does not throw out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, flushing before the caller
    // continues.
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace ardelon::test
