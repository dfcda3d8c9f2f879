// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace ardelon::test {

// UTF-8 bytes of the program's texts, from `printf '...' | xxd`.
extern const std::string kFound;        // 获取到：
extern const std::string kPictures;     // 张图.
extern const std::string kNumber;       // 下载第：
extern const std::string kPiece;        // 个
extern const std::string kAlbumFolder;  // 相册
extern const std::string kName;         // 名字

// Bytes that a text-mode or zero-terminated copy would spoil (18 bytes).
extern const std::string kJpeg;

// The log as a terminal shows it: the count found, then a line per picture, oldest first.
std::string ExpectedOutput(int pictures, int downloaded);

// An element of an album page that the picture pattern finds.
std::string PictureElement(const std::string& address);

// The names in `folder`.
std::set<std::string> Entries(const std::filesystem::path& folder);

// `text` cut at its LF; a last line without one counts too.
std::vector<std::string> Lines(const std::string& text);

// The requests the server received for `path`, in order.
std::vector<ReceivedRequest> RequestsAt(const TestHttpServer& server, const std::string& path);

// Whether the head holds `line` as a whole header line.
bool HasLine(const ReceivedRequest& request, const std::string& line);

// The environment entries that put the library `library` into the program
// under test (LD_PRELOAD), also under AddressSanitizer, which otherwise
// wants its own library first.
std::vector<std::string> PreloadEnvironment(const std::string& library);

// Waits until the program `pid` has a plain file open that holds `size`
// bytes (the staged file of a picture, which has no name): then the bytes
// sent have been written. False when that did not happen in twenty seconds.
bool WaitForOpenFileOfSize(int pid, std::uintmax_t size);

// The built ardelon-get against a loopback server, with a fresh FOLDER.
class ArdelonGetTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs ardelon-get with `args`; $XDG_CONFIG_HOME is ConfigHome() unless
    // `options` set it otherwise.
    ProgramRun Get(const std::vector<std::string>& args, const RunOptions& options = {});
    // The folder the program takes as $XDG_CONFIG_HOME; not made beforehand.
    std::filesystem::path ConfigHome() const;

    // Serves `bytes` at /p/`name` and gives its address.
    std::string Picture(const std::string& name, const std::string& bytes);

    // Serves an album page with these picture addresses at `path` and gives its link.
    std::string Album(const std::vector<std::string>& addresses, const std::string& path = "/album");

    TempDir temp_;
    std::filesystem::path folder_;  // FOLDER, with a Chinese name
    TestHttpServer server_;
};

}  // namespace ardelon::test
