#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "archive/database.h"

namespace tavrelo::archive {

struct PostgresOptions {
    // How long a statement waits for a lock held by another session before it gives up as busy.
    std::chrono::milliseconds lock_timeout{5000};
};

// The archive's Database over a PostgreSQL database, connected through libpq with a connection
// URI ("postgresql://user@host/db?..."). Text travels as UTF-8 whatever the database's own
// encoding; the server's notices are not printed. Throws ArchiveError when the connection fails.
std::unique_ptr<Database> ConnectPostgresDatabase(const std::string& uri,
                                                  const PostgresOptions& options);

}  // namespace tavrelo::archive
