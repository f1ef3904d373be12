#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace tavrelo::testing {

// A throw-away PostgreSQL server for tests: a cluster made by initdb in a temporary folder,
// reachable only through a Unix socket in that folder (on a free port number), run as the user
// "nobody" when the tests run as root (initdb and postgres refuse root). Durability is off, as
// nothing of it outlives the tests. The server also stops when the test process dies.
class PostgresCluster {
  public:
    // Throws std::runtime_error with the reason, such as the server's binaries not being
    // installed (scripts/setup.sh installs the Debian package postgresql).
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A URI of the cluster's database "postgres"; with `schema`, that schema comes first in the
    // search path, so that an archive there is alone.
    std::string Uri(const std::string& schema = {}) const;

    // Runs SQL as the cluster's superuser; throws std::runtime_error on failure.
    void Execute(const std::string& sql) const;

    // A new empty schema and the URI that puts an archive into it.
    std::string NewArchiveUri();

    // A URI of an archive made under NewArchiveUri for a role of its own that may only read it
    // (made on the first call). Throws std::runtime_error for a URI this cluster did not give.
    std::string ReaderUri(const std::string& archive_uri);

  private:
    void Start();
    void Stop();

    std::filesystem::path folder_;
    int port_ = 0;
    pid_t server_ = -1;
    int schemas_ = 0;
};

// The cluster of this test process, started on first use and stopped when the tests end.
// Throws (again, without a second try) when it could not be started.
PostgresCluster& SharedPostgresCluster();

}  // namespace tavrelo::testing
