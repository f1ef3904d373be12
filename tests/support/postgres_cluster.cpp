/*
 * Runs a throwaway PostgreSQL server for the tests and hands out connection URIs into it. Start
 * finds initdb and postgres, makes a temporary folder, initialises a cluster with a trusted
 * superuser, and starts the server on a Unix socket in that folder, polling until it answers.
 * NewArchiveUri gives each archive a numbered schema, and ReaderUri adds a select-only role for
 * one of those schemas. SharedPostgresCluster creates one cluster per process on first use and
 * remembers a failure. A gtest environment destroys the cluster after the last test, which stops
 * the server and removes its folder.
 */
#include "support/postgres_cluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavrelo::testing {
namespace {

namespace fs = std::filesystem;

// initdb creates this superuser with -U and every URI names it. ReaderUri looks for it in a URI to
// swap in the reader role.
constexpr const char* kSuperuser = "tavrelo";

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string CommandOutput(const std::string& command) {
    std::string out;
    // stderr is discarded. A failed popen or a missing command gives an empty result, which makes
    // ServerBinaries fall back to its search.
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        ::pclose(pipe);
    }
    return Trimmed(out);
}

// Where initdb and postgres are: pg_config's answer, else the newest Debian install.
fs::path ServerBinaries() {
    const fs::path configured = CommandOutput("pg_config --bindir");
    if (!configured.empty() && fs::exists(configured / "initdb") &&
        fs::exists(configured / "postgres")) {
        return configured;
    }
    std::optional<fs::path> newest;
    std::error_code ignored;
    // With the error_code overload, a missing /usr/lib/postgresql leaves the loop empty instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const fs::path bin = entry.path() / "bin";
        // Version folders are compared by number, so 16 wins over 9, where comparing the strings
        // would pick 9.
        if (fs::exists(bin / "initdb") && fs::exists(bin / "postgres") &&
            (!newest || std::stoi(entry.path().filename().string()) >
                            std::stoi(newest->parent_path().filename().string()))) {
            newest = bin;
        }
    }
    if (!newest) {
        throw std::runtime_error(
            "the PostgreSQL server (initdb, postgres) is not installed: not found by "
            "pg_config --bindir nor under /usr/lib/postgresql/*/bin; scripts/setup.sh installs "
            "the Debian package postgresql");
    }
    return *newest;
}

// The user the server runs as: "nobody" for root, else the user running the tests.
struct ServerUser {
    bool switch_user = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

ServerUser UserForServer() {
    ServerUser user;
    // The server runs as nobody only when the tests run as root, because the postgres server
    // refuses to run as root.
    if (::geteuid() != 0) return user;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        throw std::runtime_error(
            "the tests run as root and there is no user \"nobody\" to run "
            "PostgreSQL as");
    }
    user.switch_user = true;
    user.uid = nobody->pw_uid;
    user.gid = nobody->pw_gid;
    return user;
}

std::string LogTail(const fs::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    // Only the last 2000 characters are kept, so a 5000-character log gives characters 3000 to the
    // end in the error message.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Starts `argv` as the server's user with its output in `log`. With `tied`, the child is told
// to stop when this process dies, so no server outlives a crashed test.
pid_t Spawn(const std::vector<std::string>& argv, const ServerUser& user, const fs::path& log,
            bool tied) {
    // The pid is taken before fork so the child can check later that this process still exists.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child > 0) return child;
    // Append mode lets initdb and the server write into the same log one after the other.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::close(out);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, STDIN_FILENO);
    // Groups and gid are dropped before uid, because after setuid the process can no longer change
    // its group.
    if (user.switch_user &&
        (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)) {
        std::perror("cannot switch to the user nobody");
        ::_exit(126);
    }
    // Set after the change of user, which clears it.
    if (tied && (::prctl(PR_SET_PDEATHSIG, SIGINT) != 0 || ::getppid() != parent)) ::_exit(125);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    std::perror(("cannot run " + argv[0]).c_str());
    ::_exit(127);
}

// Binding port 0 on loopback lets the kernel choose a free port. It is read back with getsockname
// and the socket is closed.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// Everything except letters, digits, '-', '_' and '.' is encoded, so "/tmp" becomes "%2Ftmp". The
// 4-byte buffer holds '%', two hex digits and the terminator.
std::string Percent(const std::string& text) {
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

// A throwing constructor never runs its destructor, so Stop is called here to end a started server
// and remove the folder.
PostgresCluster::PostgresCluster() {
    try {
        Start();
    } catch (...) {
        Stop();
        throw;
    }
}

void PostgresCluster::Start() {
    const fs::path bin = ServerBinaries();
    const ServerUser user = UserForServer();
    std::string pattern = (fs::temp_directory_path() / "tavrelo-pg-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why it writes into pattern's own buffer.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    // The folder is handed to nobody so the server can write its data and its socket there.
    if (user.switch_user && ::chown(folder_.c_str(), user.uid, user.gid) != 0) {
        throw std::runtime_error("cannot give " + folder_.string() + " to the user nobody");
    }
    const fs::path data = folder_ / "data";
    const fs::path log = folder_ / "server.log";
    // initdb is not tied to this process and is waited for. A non-zero exit throws with the end of
    // the log.
    const pid_t initdb = Spawn({(bin / "initdb").string(), "-D", data.string(), "-U", kSuperuser,
                                "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                               user, log, false);
    int status = 0;
    ::waitpid(initdb, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("initdb failed:\n" + LogTail(log));
    }
    port_ = FreePort();
    // An empty listen_addresses turns off TCP, so clients reach the server only through the socket
    // in the folder given by -k. The durability settings are turned off for speed.
    server_ = Spawn({(bin / "postgres").string(), "-D", data.string(), "-k", folder_.string(), "-p",
                     std::to_string(port_), "-c", "listen_addresses=", "-c", "fsync=off", "-c",
                     "synchronous_commit=off", "-c", "full_page_writes=off"},
                    user, log, true);
    const std::string uri = Uri();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (PQping(uri.c_str()) != PQPING_OK) {
        // A non-blocking waitpid notices a server that exited at start. Setting server_ to -1
        // keeps Stop from signalling or waiting on a child that is already reaped.
        if (::waitpid(server_, &status, WNOHANG) == server_) {
            server_ = -1;
            throw std::runtime_error("the PostgreSQL server stopped at start:\n" + LogTail(log));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the PostgreSQL server did not start in 60 s:\n" +
                                     LogTail(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PostgresCluster::~PostgresCluster() { Stop(); }

void PostgresCluster::Stop() {
    if (server_ > 0) {
        ::kill(server_, SIGINT);  // fast shutdown: ends the sessions, then the server
        int status = 0;
        ::waitpid(server_, &status, 0);
        server_ = -1;
    }
    std::error_code ignored;
    // folder_ is still empty when Start threw before mkdtemp succeeded.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string PostgresCluster::Uri(const std::string& schema) const {
    // host names the socket folder, for example host=%2Ftmp%2Ftavrelo-pg-abc123.
    std::string uri = "postgresql:///postgres?host=" + Percent(folder_.string()) +
                      "&port=" + std::to_string(port_) + "&user=" + kSuperuser;
    // Setting search_path through options makes unqualified table names resolve in the archive's
    // schema.
    if (!schema.empty()) uri += "&options=" + Percent("-c search_path=" + schema);
    return uri;
}

void PostgresCluster::Execute(const std::string& sql) const {
    // Each call opens a fresh superuser connection. The unique_ptr runs PQfinish even when a throw
    // follows.
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(Uri().c_str()), PQfinish);
    if (PQstatus(connection.get()) != CONNECTION_OK) {
        throw std::runtime_error("cannot connect: " +
                                 std::string(PQerrorMessage(connection.get())));
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()),
                                                         PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    // Statements such as CREATE or GRANT return COMMAND_OK and queries return TUPLES_OK, so both
    // count as success.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    }
}

std::string PostgresCluster::NewArchiveUri() {
    // Schemas are numbered archive_1, archive_2 and so on, and ReaderUri relies on this numbering
    // to find one.
    const std::string schema = "archive_" + std::to_string(++schemas_);
    Execute("CREATE SCHEMA " + schema);
    return Uri(schema);
}

std::string PostgresCluster::ReaderUri(const std::string& archive_uri) {
    for (int n = 1; n <= schemas_; ++n) {
        const std::string schema = "archive_" + std::to_string(n);
        // Matching is by exact string, so archive_uri must be a URI that NewArchiveUri returned.
        if (Uri(schema) != archive_uri) continue;
        const std::string role = "reader_" + schema;
        // The DO block creates the role only if it is missing, so a second call for the same
        // archive still succeeds. The grant covers only the tables that exist at this moment.
        Execute("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + role +
                "') THEN CREATE ROLE " + role + " LOGIN; END IF; END $$; GRANT USAGE ON SCHEMA " +
                schema + " TO " + role + "; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema +
                " TO " + role);
        std::string uri = archive_uri;
        const std::string user = std::string("user=") + kSuperuser;
        // Only the superuser's user= is swapped for the role. The trust authentication needs no
        // password.
        uri.replace(uri.find(user), user.size(), "user=" + role);
        return uri;
    }
    throw std::runtime_error("no archive of this cluster: " + archive_uri);
}

namespace {

// Holds the process's cluster; the environment ends it after the last test.
struct SharedCluster {
    std::unique_ptr<PostgresCluster> cluster;
    std::string failure;
};

SharedCluster& Shared() {
    static SharedCluster shared;
    return shared;
}

class PostgresEnvironment : public ::testing::Environment {
  public:
    // Resetting runs the cluster's destructor, which stops the server and removes its folder.
    void TearDown() override { Shared().cluster.reset(); }
};

// Registering during static initialisation has gtest run TearDown after all tests, with no code
// needed in main.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

}  // namespace

PostgresCluster& SharedPostgresCluster() {
    SharedCluster& shared = Shared();
    if (!shared.cluster) {
        // After a failed start, each later call throws the same message at once instead of
        // retrying the 60-second start.
        if (!shared.failure.empty()) throw std::runtime_error(shared.failure);
        try {
            shared.cluster = std::make_unique<PostgresCluster>();
        } catch (const std::exception& error) {
            shared.failure = std::string("PostgreSQL for the tests: ") + error.what();
            throw std::runtime_error(shared.failure);
        }
    }
    return *shared.cluster;
}

}  // namespace tavrelo::testing
