// SPDX-License-Identifier: MIT
#include "tests/cli/ArdelonGetFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ardelon::test {

namespace fs = std::filesystem;

// Supplies what the ardelon-get tests share: the texts and bytes they compare with, and helpers
// that serve pages, run the program and inspect what it left. A test registers replies on the
// loopback server through Picture and Album, passes the returned link to Get, then checks the
// run's output, the folder's entries and the received requests. Routes must be in place before
// Get, which returns only once RunProgram does.
const std::string kFound = "\xe8\x8e\xb7\xe5\x8f\x96\xe5\x88\xb0\xef\xbc\x9a";
const std::string kPictures = "\xe5\xbc\xa0\xe5\x9b\xbe.";
const std::string kNumber = "\xe4\xb8\x8b\xe8\xbd\xbd\xe7\xac\xac\xef\xbc\x9a";
const std::string kPiece = "\xe4\xb8\xaa";
const std::string kAlbumFolder = "\xe7\x9b\xb8\xe5\x86\x8c";
const std::string kName = "\xe5\x90\x8d\xe5\xad\x97";

namespace {
constexpr char kJpegBytes[] = "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\r\n\x1a\n\xff\xd9";
}  // namespace
// The length is given because the bytes hold zeros: built from the pointer alone, the string would
// end after four bytes. The 1 taken off is the literal's own terminator.
const std::string kJpeg(kJpegBytes, sizeof kJpegBytes - 1);

// The two counts are separate so that a run storing fewer pictures than it found can be described:
// (3, 2) gives the count line with 3, then lines for 1 and 2.
std::string ExpectedOutput(int pictures, int downloaded) {
    std::string out = kFound + "\n" + std::to_string(pictures) + kPictures + "\n";
    for (int i = 1; i <= downloaded; ++i) out += kNumber + std::to_string(i) + kPiece + "\n";
    return out;
}

std::string PictureElement(const std::string& address) {
    return "<img class='detail_std detail_clickable' src='" + address + "' />\n";
}

// Looks one level deep and counts sub-folders too; throws when the folder is missing. The set
// makes comparisons independent of directory order.
std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// "a\n" and "a" both give one line, "\n" gives one empty line, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> PreloadEnvironment(const std::string& library) {
    // Options already set are kept, with the extra one appended after a colon.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The libraries only wrap calls of libc's, which AddressSanitizer needs not see first.
    return {"LD_PRELOAD=" + library,
            std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
}

bool WaitForOpenFileOfSize(int pid, std::uintmax_t size) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int round = 0; round < 20000; ++round) {
        // With an error code, a process that has already gone yields an empty listing instead of
        // an exception, and the wait goes on.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fds, error)) {
            struct stat facts {};
            // stat follows the descriptor's link to the open file itself, so a file without a name
            // is measured too; S_ISREG leaves out sockets and pipes.
            if (::stat(entry.path().c_str(), &facts) == 0 && S_ISREG(facts.st_mode) &&
                static_cast<std::uintmax_t>(facts.st_size) == size) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void ArdelonGetTest::SetUp() {
    folder_ = temp_.path() / kAlbumFolder;
    fs::create_directory(folder_);
}

ProgramRun ArdelonGetTest::Get(const std::vector<std::string>& args, const RunOptions& options) {
    // A configuration file of the machine's user has no say in a test: the
    // program looks for one in a folder of the test's own, empty unless the
    // test puts one there.
    RunOptions withConfig = options;
    // Put first, so that an entry from the caller's options comes after it.
    withConfig.environment.insert(withConfig.environment.begin(), "XDG_CONFIG_HOME=" + ConfigHome().string());
    ProgramRun run = RunProgram(ARDELON_GET_PATH, args, withConfig);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
    EXPECT_FALSE(run.timedOut) << "ardelon-get did not finish";
    return run;
}

std::filesystem::path ArdelonGetTest::ConfigHome() const { return temp_.path() / "config"; }

std::string ArdelonGetTest::Picture(const std::string& name, const std::string& bytes) {
    const std::string path = "/p/" + name;
    server_.Route(path, Reply::Page(bytes, "image/jpeg"));
    return server_.Url(path);
}

std::string ArdelonGetTest::Album(const std::vector<std::string>& addresses, const std::string& path) {
    std::string html = "<html><body>\n";
    // The order of the addresses is the order of the pictures on the page. They go in unescaped,
    // so a single quote would end the attribute early.
    for (const std::string& a : addresses) html += PictureElement(a);
    html += "</body></html>\n";
    server_.Route(path, Reply::Page(html));
    return server_.Url(path);
}

std::vector<ReceivedRequest> RequestsAt(const TestHttpServer& server, const std::string& path) {
    std::vector<ReceivedRequest> found;
    for (const ReceivedRequest& request : server.Requests()) {
        if (request.path == path) found.push_back(request);
    }
    return found;
}

bool HasLine(const ReceivedRequest& request, const std::string& line) {
    // The line breaks on both sides keep "X-Own: yes" from matching "X-Own: yesterday"; the
    // request line, having none before it, never matches.
    return request.Head().find("\r\n" + line + "\r\n") != std::string::npos;
}

}  // namespace ardelon::test
