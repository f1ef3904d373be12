#pragma once

#include "archive/database.h"

namespace tavrelo::archive {

// The version of the archive's tables that this program writes. Each number above 1 has a
// migration in schema.cpp that brings an archive of the number before it up to it.
inline constexpr int kArchiveVersion = 2;

// Makes the store ready for the archive: recognises an archive of this version; creates one in
// an empty store or upgrades one of an older version (only when `writable`). Throws ArchiveError
// for a store that holds anything else, an archive of a newer version, or, when not `writable`,
// no archive or an older one. Nothing is written to a store that is refused.
void PrepareSchema(Database& db, bool writable);

}  // namespace tavrelo::archive
