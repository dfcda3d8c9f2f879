// SPDX-License-Identifier: MIT
#include "platform/archive/DownloadArchive.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace ardelon::platform {
namespace {

// How long reading waits for another run's lock on the archive.
constexpr std::chrono::milliseconds kBusyWait{30000};
// How long one look at the lock sleeps before the stop check is asked again.
constexpr std::chrono::milliseconds kBusySlice{20};

constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS ardelon_archive (address TEXT PRIMARY KEY NOT NULL)";
constexpr const char* kSelect = "SELECT 1 FROM ardelon_archive WHERE address = ?1";
constexpr const char* kInsert = "INSERT OR IGNORE INTO ardelon_archive (address) VALUES (?1)";

}  // namespace

struct DownloadArchive::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* insert = nullptr;
    std::function<bool()> stopped;
    // The longest wait for another run's lock in the step under way.
    std::chrono::milliseconds busyWait = kBusyWait;
    std::chrono::steady_clock::time_point busySince;
    ~Database() {
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool Prepare(const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v2(db, sql, -1, statement, nullptr) == SQLITE_OK;
    }
    // SQLite's busy handler: once more after a short sleep while the wait is
    // within its bound and nobody stopped it (0 gives it up).
    static int WaitForLock(void* self, int tries) {
        auto* database = static_cast<Database*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (tries == 0) database->busySince = now;
        if (now - database->busySince >= database->busyWait || (database->stopped && database->stopped())) return 0;
        std::this_thread::sleep_for(kBusySlice);
        return database->stopped && database->stopped() ? 0 : 1;
    }
};

DownloadArchive::DownloadArchive(std::unique_ptr<Database> database) : database_(std::move(database)) {}
DownloadArchive::~DownloadArchive() = default;
DownloadArchive::DownloadArchive(DownloadArchive&&) noexcept = default;
DownloadArchive& DownloadArchive::operator=(DownloadArchive&&) noexcept = default;

std::optional<DownloadArchive> DownloadArchive::Open(const std::string& path, std::string& error,
                                                     std::function<bool()> stopped) {
    struct stat facts {};
    bool fresh = false;
    if (::stat(path.c_str(), &facts) != 0) {
        if (errno != ENOENT) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        fresh = true;
    } else if (!S_ISREG(facts.st_mode)) {
        error = "not a plain file";
        return std::nullopt;
    } else {
        fresh = facts.st_size == 0;
    }
    auto database = std::make_unique<Database>();
    database->stopped = std::move(stopped);
    // Only a missing file is made; an existing one is opened as it is.
    const int flags = SQLITE_OPEN_READWRITE | (fresh ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &database->db, flags, nullptr) != SQLITE_OK) {
        error = database->Error();
        return std::nullopt;
    }
    // SQLite falls back to reading alone when the file cannot be written.
    if (sqlite3_db_readonly(database->db, "main") == 1) {
        error = "the file cannot be written";
        return std::nullopt;
    }
    sqlite3_extended_result_codes(database->db, 1);
    sqlite3_busy_handler(database->db, Database::WaitForLock, database.get());
    // A file of our own has the table; a new one gets it. Anything else (a
    // text file, another program's database) is refused before anything is
    // written to it: preparing a statement only reads.
    if (fresh && !database->Exec(kCreate)) {
        error = database->Error();
        return std::nullopt;
    }
    if (!database->Prepare(kSelect, &database->select) || !database->Prepare(kInsert, &database->insert)) {
        error = fresh ? database->Error() : "not an archive of ardelon-get (" + database->Error() + ")";
        return std::nullopt;
    }
    // The write-ahead log lets runs read while another writes; the setting
    // stays with the file.
    sqlite3_stmt* mode = nullptr;
    const bool wal = database->Prepare("PRAGMA journal_mode = WAL", &mode) && sqlite3_step(mode) == SQLITE_ROW &&
                     std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal") == 0;
    sqlite3_finalize(mode);
    if (!wal) {
        error = "cannot keep a write-ahead log (" + database->Error() + ")";
        return std::nullopt;
    }
    return DownloadArchive(std::move(database));
}

bool DownloadArchive::Holds(const std::string& address) {
    sqlite3_stmt* select = database_->select;
    sqlite3_reset(select);
    sqlite3_bind_text(select, 1, address.data(), static_cast<int>(address.size()), SQLITE_TRANSIENT);
    const bool held = sqlite3_step(select) == SQLITE_ROW;
    sqlite3_reset(select);
    return held;
}

ArchiveWrite DownloadArchive::Add(const std::vector<std::string>& addresses, std::chrono::milliseconds lockWait) {
    sqlite3* db = database_->db;
    // Another program's write lock is waited for only as long as the caller
    // can spare: it keeps the addresses and tries again later.
    database_->busyWait = std::min(lockWait, kBusyWait);
    const int begun = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    ArchiveWrite result = ArchiveWrite::Written;
    if (begun != SQLITE_OK) {
        result = (begun & 0xFF) == SQLITE_BUSY ? ArchiveWrite::Locked : ArchiveWrite::Failed;
    } else {
        sqlite3_stmt* insert = database_->insert;
        for (const std::string& address : addresses) {
            sqlite3_reset(insert);
            sqlite3_bind_text(insert, 1, address.data(), static_cast<int>(address.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                result = ArchiveWrite::Failed;
                break;
            }
        }
        sqlite3_reset(insert);
        if (result == ArchiveWrite::Written && !database_->Exec("COMMIT")) result = ArchiveWrite::Failed;
        if (result != ArchiveWrite::Written) database_->Exec("ROLLBACK");
    }
    database_->busyWait = kBusyWait;
    return result;
}

}  // namespace ardelon::platform
