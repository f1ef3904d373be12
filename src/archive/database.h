#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrelo::archive {

// The two SQL stores the archive runs on. The archive writes one SQL text for both; the few
// places where they differ are in sql_dialect.h.
enum class Dialect { kSqlite, kPostgres };

// One SQL statement with "?" placeholders, numbered from 1 in the order they appear. Text is
// UTF-8, blobs are bytes. A failure throws ArchiveError.
class Statement {
  public:
    virtual ~Statement() = default;

    virtual void BindNull(int index) = 0;
    virtual void BindInt(int index, std::int64_t value) = 0;
    virtual void BindText(int index, std::string_view utf8) = 0;
    virtual void BindBlob(int index, std::string_view bytes) = 0;

    void Bind(int index, const std::optional<std::int64_t>& value) {
        if (value) {
            BindInt(index, *value);
        } else {
            BindNull(index);
        }
    }

    // The first call runs the statement with the bound values; each call moves to the next row.
    // False when no row is left (at once for a statement that gives none).
    virtual bool Step() = 0;

    // Columns of the current row, numbered from 0.
    virtual bool IsNull(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::string Blob(int column) const = 0;

    std::optional<std::int64_t> OptionalInt(int column) const {
        if (IsNull(column)) return std::nullopt;
        return Int(column);
    }

    // Rows inserted, changed or deleted by the last run.
    virtual std::int64_t Changes() const = 0;

    // Ready to run again; the bound values stay until bound anew.
    virtual void Reset() = 0;

    // Runs a statement that gives no rows (or whose rows do not matter).
    void Run() {
        while (Step()) {
        }
    }
};

enum class TransactionMode {
    kRead,
    // Takes the store's write lock at once, so that two writers queue up front instead of one
    // failing halfway.
    kWrite,
};

// One connection to a store. Used from one thread at a time.
class Database {
  public:
    virtual ~Database() = default;

    virtual Dialect dialect() const = 0;

    // The store as the messages name it: a file path, or a URI without its password.
    virtual std::string Describe() const = 0;

    virtual std::unique_ptr<Statement> Prepare(std::string_view sql) = 0;

    // Runs SQL without parameters or rows: schema statements.
    virtual void Execute(std::string_view sql) = 0;

    virtual void Begin(TransactionMode mode) = 0;
    virtual void Commit() = 0;
    // Never throws: it runs while an error is on its way out.
    virtual void Rollback() noexcept = 0;

    // Called once the store is known to hold a Tavrelo archive (or nothing yet), before the
    // first write: SQLite switches the file to write-ahead logging here, so that a file of
    // another program is never touched.
    virtual void Adopt() = 0;

    // Whether the store refuses writes (a write-protected file).
    virtual bool ReadOnly() const = 0;
};

// A transaction that is rolled back unless committed.
class Transaction {
  public:
    Transaction(Database& db, TransactionMode mode) : db_(db) { db_.Begin(mode); }
    ~Transaction() {
        if (open_) db_.Rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // A commit that fails leaves the transaction to be rolled back.
    void Commit() {
        db_.Commit();
        open_ = false;
    }

  private:
    Database& db_;
    bool open_ = true;
};

}  // namespace tavrelo::archive
