#include "platform/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "archive/archive_error.h"

namespace tavrelo::archive {
namespace {

ArchiveFailure FailureOf(int code) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ArchiveFailure::kBusy;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return ArchiveFailure::kReadOnly;
        case SQLITE_NOTADB:
            return ArchiveFailure::kNotAnArchive;
        case SQLITE_CORRUPT:
            return ArchiveFailure::kDamaged;
        case SQLITE_CANTOPEN:
        case SQLITE_AUTH:
            return ArchiveFailure::kUnavailable;
        default:
            return ArchiveFailure::kFailed;
    }
}

std::string Reason(int code, sqlite3* db) {
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "it is locked by another program";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "it cannot be written (read-only)";
        case SQLITE_NOTADB:
            return "it is not a Tavrelo archive (not an SQLite database)";
        case SQLITE_CORRUPT:
            return "it is damaged (" + std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) +
                   ")";
        default:
            return db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    }
}

class SqliteDatabase;

class SqliteStatement : public Statement {
  public:
    SqliteStatement(SqliteDatabase& db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void BindNull(int index) override { Check(sqlite3_bind_null(statement_, index)); }
    void BindInt(int index, std::int64_t value) override {
        Check(sqlite3_bind_int64(statement_, index, value));
    }
    void BindText(int index, std::string_view utf8) override {
        Check(sqlite3_bind_text64(statement_, index, utf8.data(), utf8.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
    }
    void BindBlob(int index, std::string_view bytes) override {
        // A null pointer would bind NULL instead of an empty blob.
        Check(sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(),
                                  bytes.size(), SQLITE_TRANSIENT));
    }

    bool Step() override;

    bool IsNull(int column) const override {
        return sqlite3_column_type(statement_, column) == SQLITE_NULL;
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string Text(int column) const override {
        const auto* text = sqlite3_column_text(statement_, column);
        return text
                   ? std::string(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }
    std::string Blob(int column) const override {
        const void* bytes = sqlite3_column_blob(statement_, column);
        return bytes
                   ? std::string(static_cast<const char*>(bytes),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }

    std::int64_t Changes() const override { return changes_; }

    void Reset() override {
        sqlite3_reset(statement_);
        done_ = false;
    }

  private:
    void Check(int code);

    SqliteDatabase& db_;
    sqlite3_stmt* statement_;
    bool done_ = false;
    std::int64_t changes_ = 0;
};

class SqliteDatabase : public Database {
  public:
    SqliteDatabase(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
    ~SqliteDatabase() override { sqlite3_close_v2(db_); }

    Dialect dialect() const override { return Dialect::kSqlite; }
    std::string Describe() const override { return path_; }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        sqlite3_stmt* statement = nullptr;
        const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (code != SQLITE_OK) Fail(code);
        return std::make_unique<SqliteStatement>(*this, statement);
    }

    void Execute(std::string_view sql) override {
        const int code = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) Fail(code);
    }

    void Begin(TransactionMode mode) override {
        // A deferred transaction that later wants to write can fail at once with SQLITE_BUSY,
        // without waiting: a writer takes the lock up front and so waits its turn.
        Execute(mode == TransactionMode::kWrite ? "BEGIN IMMEDIATE" : "BEGIN");
    }
    void Commit() override { Execute("COMMIT"); }
    void Rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void Adopt() override;

    bool ReadOnly() const override { return sqlite3_db_readonly(db_, "main") == 1; }

    [[noreturn]] void Fail(int code) const {
        throw ArchiveError(FailureOf(code), path_ + ": " + Reason(code, db_));
    }

    sqlite3* handle() const { return db_; }

  private:
    sqlite3* db_;
    std::string path_;
};

void SqliteStatement::Check(int code) {
    if (code != SQLITE_OK) db_.Fail(code);
}

bool SqliteStatement::Step() {
    if (done_) return false;
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    done_ = true;
    if (code != SQLITE_DONE) {
        sqlite3_reset(statement_);
        db_.Fail(code);
    }
    changes_ = sqlite3_changes64(db_.handle());
    return false;
}

void SqliteDatabase::Adopt() {
    if (ReadOnly()) return;
    // The mode is kept in the file. Changing it needs the file to itself for a moment; another
    // program that opened it at the same time changes it as well, or has already.
    std::string mode;
    for (int attempt = 0;; ++attempt) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode = WAL", -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW) {
                mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                code = SQLITE_OK;
            }
        }
        sqlite3_finalize(statement);
        if (code == SQLITE_OK) break;
        if ((code & 0xFF) != SQLITE_BUSY || attempt == 100) Fail(code);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Safe against a killed process, which is what the archive promises; a power cut may lose
    // the last transactions, never the file.
    Execute("PRAGMA synchronous = NORMAL");
}

// "file:" and the path with the characters that a URI reserves escaped.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(path).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// Whether a reader that failed this way could read the file as unchanging.
bool ReadsUnchanging(sqlite3* db, const std::string& path) {
    const int code =
        sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    const int primary = code & 0xFF;
    std::error_code ignored;
    return (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) &&
           !std::filesystem::exists(path + "-wal", ignored);
}

}  // namespace

std::unique_ptr<Database> OpenSqliteDatabase(const std::string& path,
                                             const SqliteOptions& options) {
    int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0) |
                SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3* db = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code == SQLITE_OK && !options.write && ReadsUnchanging(db, path)) {
        sqlite3_close_v2(db);
        db = nullptr;
        flags =
            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
        code = sqlite3_open_v2((FileUri(path) + "?immutable=1").c_str(), &db, flags, nullptr);
    }
    if (code != SQLITE_OK) {
        std::string reason = (code & 0xFF) == SQLITE_CANTOPEN
                                 ? (options.create ? "cannot be opened or created"
                                                   : "there is no archive (no such file), or it "
                                                     "cannot be opened")
                                 : Reason(code, db);
        sqlite3_close_v2(db);
        throw ArchiveError(FailureOf(code), path + ": " + reason);
    }
    auto database = std::make_unique<SqliteDatabase>(db, path);
    sqlite3_busy_timeout(db, static_cast<int>(options.busy_timeout.count()));
    // A crafted file must not make the archive's statements run functions through its views or
    // triggers, nor its schema be changed behind SQLite's back.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Pages of 8 KiB for a file made now (an existing file keeps its own, and nothing is written
    // here): the XML of a document takes about 1 KiB, and a page of 4 KiB leaves a tenth of each
    // page empty below the next document; larger pages would make each small commit of a sync
    // write more. Any failure shows at the file's first real use.
    if (options.create) sqlite3_exec(db, "PRAGMA page_size = 8192", nullptr, nullptr, nullptr);
    return database;
}

}  // namespace tavrelo::archive
