#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "archive/archive.h"

namespace tavrelo::archive {

struct ArchiveOpenOptions {
    // How long a write waits for another program that holds the archive (SQLite's busy timeout,
    // PostgreSQL's lock timeout).
    std::chrono::milliseconds wait{5000};
};

// Opens the archive at `target` (archive_target.h): a PostgreSQL URI, or an SQLite file that
// kWrite creates on first use. Throws ArchiveError.
std::unique_ptr<Archive> OpenArchive(const std::string& target, OpenMode mode,
                                     const ArchiveOpenOptions& options = {});

}  // namespace tavrelo::archive
