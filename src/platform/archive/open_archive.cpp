/*
 * Chooses the backend by target. A PostgreSQL target connects with options.wait as its lock
 * timeout. Any other target opens an SQLite file with wait as its busy timeout; the file is
 * created and written only in kWrite mode.
 */
#include "platform/archive/open_archive.h"

#include "archive/archive_target.h"
#include "platform/pg/pg_database.h"
#include "platform/sqlite/sqlite_database.h"

namespace tavrelo::archive {

std::unique_ptr<Archive> OpenArchive(const std::string& target, OpenMode mode,
                                     const ArchiveOpenOptions& options) {
    std::unique_ptr<Database> db;
    if (IsPostgresTarget(target)) {
        db = ConnectPostgresDatabase(target, {.lock_timeout = options.wait});
    } else {
        db = OpenSqliteDatabase(target, {.create = mode == OpenMode::kWrite,
                                         .write = mode == OpenMode::kWrite,
                                         .busy_timeout = options.wait});
    }
    return std::make_unique<Archive>(std::move(db), mode);
}

}  // namespace tavrelo::archive
