// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ardelon::platform {

// How a note into the archive went.
enum class ArchiveWrite {
    Written,
    Locked,  // another program holds the archive's write lock: nothing was written
    Failed,  // the file could not be written
};

// A file that remembers every picture address stored, so that a later run
// can leave those pictures out: an SQLite database with one table of
// addresses. Several programs may use one archive at once: it keeps a
// write-ahead log, so that reading goes on while another writes; reading
// waits for the others' locks, writing only as long as told. One archive
// object is for one thread.
class DownloadArchive {
public:
    ~DownloadArchive();
    DownloadArchive(DownloadArchive&&) noexcept;
    DownloadArchive& operator=(DownloadArchive&&) noexcept;

    // Opens the archive at `path` (UTF-8). A missing or empty file becomes a
    // new archive; a file that is not one of ours (not a database, or a
    // database without our table), a folder, or one that cannot be read or
    // written is left as it is: nothing, with the reason in `error`.
    // `stopped`, when set, is asked while a wait for another run's lock goes
    // on: true gives the wait up, and the step that waited fails.
    static std::optional<DownloadArchive> Open(const std::string& path, std::string& error,
                                               std::function<bool()> stopped = {});

    // Whether `address` (UTF-8) was stored by a run before.
    bool Holds(const std::string& address);
    // Notes `addresses` (UTF-8) as stored, all in one transaction; another
    // program's lock is waited for up to `lockWait`, no longer.
    ArchiveWrite Add(const std::vector<std::string>& addresses, std::chrono::milliseconds lockWait);

private:
    struct Database;
    explicit DownloadArchive(std::unique_ptr<Database> database);
    std::unique_ptr<Database> database_;
};

}  // namespace ardelon::platform
