#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "archive/database.h"

namespace tavrelo::archive {

struct SqliteOptions {
    // Creates the file when it does not exist (otherwise a missing file is refused).
    bool create = false;
    // Whether the caller will write. A reader that may not write the file's folder cannot make
    // the shared-memory file of write-ahead logging; while no program has the archive open
    // (there is no log file beside it), it then reads the file as unchanging instead of failing.
    bool write = true;
    // How long a write waits for another program's transaction before it gives up as busy.
    std::chrono::milliseconds busy_timeout{5000};
};

// The archive's Database over an SQLite file, opened through the C library. The file is shared
// with other programs (the desktop program and a sync at once): it runs in write-ahead logging
// mode, so that readers never wait for the writer, and a writer waits `busy_timeout` for another.
// Throws ArchiveError when the file cannot be opened; a file that is not an SQLite database is
// only found out by its first use.
std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path, const SqliteOptions& options);

}  // namespace tavrelo::archive
