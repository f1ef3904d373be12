#pragma once

#include <string>

#include "common/errors.h"

namespace tavrelo::archive {

// Why an archive could not be used. The commands turn every kind into one exit status; the kind
// chooses the wording and lets a caller (the desktop) tell a busy archive from a broken one.
enum class ArchiveFailure {
    kUnavailable,   // no such file, no connection, no permission to open
    kNotAnArchive,  // something else lives there: another program's database, or no database
    kNewerVersion,  // made by a newer Tavrelo
    kDamaged,       // the database reports corruption
    kReadOnly,      // may be read but not written
    kBusy,          // another program holds the lock longer than we wait
    kFailed,        // any other failure of the store (disk full, lost connection, ...)
};

// A failure of the archive's store. The message names the store (a PostgreSQL URI without its
// password) and the reason, in UTF-8.
class ArchiveError : public Error {
  public:
    ArchiveError(ArchiveFailure failure, const std::string& message)
        : Error(message), failure_(failure) {}

    ArchiveFailure failure() const { return failure_; }

  private:
    ArchiveFailure failure_;
};

}  // namespace tavrelo::archive
