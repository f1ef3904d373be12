/*
 * Implements the archive's Database and Statement over one libpq connection.
 * ConnectPostgresDatabase opens the connection, silences notices, and sets UTF-8 and the lock
 * timeout. Prepare only renumbers the "?" placeholders; each PgStatement sends its SQL and bound
 * values in one PQexecParams call on its first Step, then walks the rows of the binary result.
 * Every command passes through PgDatabase::Check, which turns the server's SQLSTATE into an
 * ArchiveFailure and throws. A statement holds a reference to its database and must not outlive
 * it.
 */
#include "platform/pg/pg_database.h"

#include <libpq-fe.h>

#include <cstring>
#include <utility>
#include <vector>

#include "archive/archive_error.h"
#include "archive/archive_target.h"

namespace tavrelo::archive {
namespace {

// Type identifiers of the server's catalogue (pg_type), fixed since the first releases.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;

// Lets a Result free its PGresult with PQclear on every path, thrown errors included.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// A null state is read as empty and gives kFailed. Every code of class 08 counts as unavailable.
ArchiveFailure FailureOf(const char* state) {
    const std::string code = state ? state : "";
    if (code == "55P03" || code == "40P01" || code == "40001" || code == "57014") {
        return ArchiveFailure::kBusy;  // lock timeout, deadlock, serialization, cancelled
    }
    if (code == "25006" || code == "42501") return ArchiveFailure::kReadOnly;
    if (code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03" ||
        code == "3D000" || code == "28000" || code == "28P01") {
        return ArchiveFailure::kUnavailable;  // connection, shutdown, no database, login
    }
    if (code == "XX001" || code == "XX002") return ArchiveFailure::kDamaged;
    return ArchiveFailure::kFailed;
}

// libpq's messages end in a line break and may run over several lines.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Trailing breaks and spaces go first, so only inner breaks become spaces: "a\nb\n" gives "a
    // b".
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

// Receives the server's notices and drops them, so libpq does not print them on stderr.
void IgnoreNotice(void*, const char*) {}

// "?" placeholders become "$1", "$2", ...; quoted texts and names are left alone.
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;
    // A quote opens a run that ends at the same quote character, and a '?' inside it is copied as
    // it is: "a=? AND b='?'" becomes "a=$1 AND b='?'". A doubled quote closes and reopens the run,
    // so it stays inside.
    for (const char c : sql) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

// Reads a signed big-endian integer of `length` bytes, as the server sends int2, int4, int8 and
// bool in binary. For example, {0xFF, 0xFE} gives 0xFFFE, and the set high bit then extends it to
// -2.
std::int64_t BigEndian(const char* bytes, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    // Sign-extend the shorter integer types.
    if (length < 8 && length > 0 && (static_cast<unsigned char>(bytes[0]) & 0x80) != 0) {
        value |= ~std::uint64_t{0} << (8 * length);
    }
    return static_cast<std::int64_t>(value);
}

class PgDatabase;

// Runs with PQexecParams when first stepped: no statement is left on the server, so nothing
// needs cleaning up after a failed transaction. Results come in binary form: blobs as their
// bytes, integers by their type.
class PgStatement : public Statement {
  public:
    PgStatement(PgDatabase& db, std::string sql) : db_(db), sql_(std::move(sql)) {}

    // An unset slot is sent as SQL NULL with type 0, which leaves the type for the server to
    // infer.
    void BindNull(int index) override { Slot(index) = {}; }
    void BindInt(int index, std::int64_t value) override {
        // Integers go as decimal text in format 0, typed int8 so that the server parses them.
        Slot(index) = {std::to_string(value), kInt8Oid, 0, true};
    }
    void BindText(int index, std::string_view utf8) override {
        Slot(index) = {std::string(utf8), kTextOid, 0, true};
    }
    void BindBlob(int index, std::string_view bytes) override {
        // Blobs go in binary format, so their bytes need no escaping.
        Slot(index) = {std::string(bytes), kByteaOid, 1, true};
    }

    bool Step() override;

    bool IsNull(int column) const override { return PQgetisnull(result_.get(), row_, column) == 1; }
    std::int64_t Int(int column) const override;
    // Columns arrive in binary, where a text is its bytes in the UTF-8 client encoding.
    std::string Text(int column) const override { return Bytes(column); }
    std::string Blob(int column) const override { return Bytes(column); }

    // The count of rows the command touched, read after the first Step; it is 0 before that or
    // when the server gives no count.
    std::int64_t Changes() const override { return changes_; }

    // Keeps the bound parameters, so the next Step runs the SQL again with the same values unless
    // they are rebound.
    void Reset() override {
        result_.reset();
        row_ = -1;
        changes_ = 0;
    }

  private:
    struct Parameter {
        std::string value;
        Oid type = 0;
        int format = 0;
        bool set = false;
    };

    // Indexes are 1-based like "$1". Binding index 3 first grows the vector to three, and slots 1
    // and 2 stay unset and go as NULL.
    Parameter& Slot(int index) {
        if (static_cast<std::size_t>(index) > parameters_.size()) parameters_.resize(index);
        return parameters_[static_cast<std::size_t>(index - 1)];
    }

    // Uses the length from libpq, so bytes after an embedded zero are kept.
    std::string Bytes(int column) const {
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)));
    }

    PgDatabase& db_;
    std::string sql_;
    std::vector<Parameter> parameters_;
    Result result_;
    // Current row: -1 before the first row, and the row count once the rows run out.
    int row_ = -1;
    std::int64_t changes_ = 0;
};

class PgDatabase : public Database {
  public:
    PgDatabase(PGconn* connection, std::string uri)
        : connection_(connection), shown_(DisplayTarget(uri)) {}
    // The database owns the connection and closes it here.
    ~PgDatabase() override { PQfinish(connection_); }

    Dialect dialect() const override { return Dialect::kPostgres; }
    std::string Describe() const override { return shown_; }

    std::unique_ptr<Statement> Prepare(std::string_view sql) override {
        return std::make_unique<PgStatement>(*this, NumberPlaceholders(sql));
    }

    void Execute(std::string_view sql) override {
        // Takes no parameters and gets its result in text form; it is used for transaction control
        // and settings.
        Result result(PQexec(connection_, std::string(sql).c_str()));
        Check(result.get());
    }

    void Begin(TransactionMode mode) override {
        Execute(mode == TransactionMode::kWrite ? "BEGIN" : "BEGIN READ ONLY");
    }
    void Commit() override { Execute("COMMIT"); }
    void Rollback() noexcept override {
        // ROLLBACK runs only inside a transaction, and its result is cleared unread so that
        // nothing here can throw.
        if (PQtransactionStatus(connection_) != PQTRANS_IDLE) {
            PQclear(PQexec(connection_, "ROLLBACK"));
        }
    }

    // Adopt does nothing, and ReadOnly reports false on this connection.
    void Adopt() override {}
    bool ReadOnly() const override { return false; }

    PGconn* connection() const { return connection_; }

    // Throws unless `result` says the command went well.
    void Check(const PGresult* result) const {
        // A null result counts as a fatal error.
        const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        ArchiveFailure failure = FailureOf(state);
        // A broken connection overrides the SQLSTATE, so any error that lost the link reads as
        // unavailable.
        if (PQstatus(connection_) == CONNECTION_BAD) failure = ArchiveFailure::kUnavailable;
        std::string reason = OneLine(result ? PQresultErrorMessage(result) : "");
        // When the result carries no message, the connection's last message is used.
        if (reason.empty()) reason = OneLine(PQerrorMessage(connection_));
        if (failure == ArchiveFailure::kBusy)
            reason = "it is locked by another program (" + reason + ")";
        if (failure == ArchiveFailure::kReadOnly) reason = "it cannot be written (" + reason + ")";
        throw ArchiveError(failure, shown_ + ": " + reason);
    }

  private:
    PGconn* connection_;
    std::string shown_;
};

// On the first call the SQL runs: an unset slot sends a null pointer, which libpq takes as NULL.
// The value pointers stay valid because parameters_ is not touched during the call. The final 1
// asks for every column in binary.
bool PgStatement::Step() {
    if (!result_) {
        std::vector<const char*> values;
        std::vector<Oid> types;
        std::vector<int> lengths;
        std::vector<int> formats;
        for (const Parameter& parameter : parameters_) {
            values.push_back(parameter.set ? parameter.value.data() : nullptr);
            types.push_back(parameter.type);
            lengths.push_back(static_cast<int>(parameter.value.size()));
            formats.push_back(parameter.format);
        }
        result_.reset(PQexecParams(db_.connection(), sql_.c_str(),
                                   static_cast<int>(parameters_.size()), types.data(),
                                   values.data(), lengths.data(), formats.data(), 1));
        try {
            db_.Check(result_.get());
        } catch (...) {
            // Dropping the failed result means a later Step runs the command anew instead of
            // reading the rows of a failed one.
            result_.reset();
            throw;
        }
        const char* tuples = PQcmdTuples(result_.get());
        // PQcmdTuples gives an empty string for commands without a count, which leaves changes_ at
        // 0.
        changes_ = tuples && *tuples ? std::stoll(tuples) : 0;
        row_ = -1;
    }
    // Past the last row, row_ is pinned to the row count, and every further Step returns false
    // without running the SQL again.
    if (row_ + 1 >= PQntuples(result_.get())) {
        row_ = PQntuples(result_.get());
        return false;
    }
    ++row_;
    return true;
}

// Only integer and bool columns are accepted; BigEndian decodes their binary bytes, so a bool
// gives 0 or 1.
std::int64_t PgStatement::Int(int column) const {
    const char* bytes = PQgetvalue(result_.get(), row_, column);
    const int length = PQgetlength(result_.get(), row_, column);
    switch (PQftype(result_.get(), column)) {
        case kInt8Oid:
        case kInt4Oid:
        case kInt2Oid:
        case kBoolOid:
            return BigEndian(bytes, length);
        default:
            throw ArchiveError(
                ArchiveFailure::kFailed,
                db_.Describe() + ": column " + std::to_string(column) + " is no integer");
    }
}

}  // namespace

std::unique_ptr<Database> ConnectPostgresDatabase(const std::string& uri,
                                                  const PostgresOptions& options) {
    PGconn* connection = PQconnectdb(uri.c_str());
    if (connection == nullptr) {
        throw ArchiveError(ArchiveFailure::kFailed, DisplayTarget(uri) + ": out of memory");
    }
    // Wrapped before the status check, so every throw below closes the connection through the
    // destructor.
    auto database = std::make_unique<PgDatabase>(connection, uri);
    if (PQstatus(connection) != CONNECTION_OK) {
        throw ArchiveError(
            ArchiveFailure::kUnavailable,
            DisplayTarget(uri) + ": cannot connect (" + OneLine(PQerrorMessage(connection)) + ")");
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    // From here the server converts texts both ways, whatever the database's own encoding.
    if (PQsetClientEncoding(connection, "UTF8") != 0) {
        throw ArchiveError(ArchiveFailure::kFailed,
                           DisplayTarget(uri) + ": the server does not take UTF-8");
    }
    // A bare number for lock_timeout is read as milliseconds, so the default of 5000 waits five
    // seconds.
    database->Execute("SET lock_timeout = " + std::to_string(options.lock_timeout.count()));
    return database;
}

}  // namespace tavrelo::archive
