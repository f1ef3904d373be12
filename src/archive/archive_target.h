#pragma once

#include <string>
#include <string_view>

namespace tavrelo::archive {

// Where an archive lives, as --archive and the desktop's configuration give it: a
// "postgresql://" or "postgres://" URI names a PostgreSQL database (libpq's URI form), anything
// else is the path of an SQLite file.
bool IsPostgresTarget(std::string_view target);

// The target as messages show it: a URI loses its password ("postgresql://shop:***@host/db").
std::string DisplayTarget(std::string_view target);

}  // namespace tavrelo::archive
