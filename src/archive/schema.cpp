#include "archive/schema.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_error.h"
#include "archive/item_names.h"
#include "archive/sql_dialect.h"

namespace tavrelo::archive {
namespace {

// The one row that tells a Tavrelo archive from any other database.
constexpr std::string_view kIdentityTable = "tavrelo_archive";
constexpr std::string_view kApplication = "Tavrelo archive";

std::string CreateIdentityTable() {
    return "CREATE TABLE tavrelo_archive (id INTEGER PRIMARY KEY, application TEXT NOT NULL, "
           "version INTEGER NOT NULL)";
}

// Version 1: registers, where documents came from, the documents with their search columns,
// their XML, the conflicting versions kept aside, and which register was last met at which
// address. Texts are UTF-8; the XML is kept as the register's Windows-1251 bytes.
std::vector<std::string> Version1(Dialect dialect) {
    const std::string key(GeneratedKey(dialect));
    const std::string blob(BlobType(dialect));
    return {
        "CREATE TABLE registers (register_id " + key +
            ", fn TEXT NOT NULL UNIQUE, zn TEXT NOT NULL, tn TEXT NOT NULL, name TEXT)",
        // how: "import" or "sync"; source: the file or the register's address; started:
        // seconds since 1970-01-01 UTC.
        "CREATE TABLE arrivals (arrival_id " + key +
            ", how TEXT NOT NULL, source TEXT NOT NULL, started BIGINT NOT NULL)",
        // kind: 0 receipt, 1 Z-report; number: the receipt or Z-report number; ts:
        // yyyymmddhhmmss; total: hundredths; item_names: the names in lower case, one a line.
        "CREATE TABLE documents (register_id BIGINT NOT NULL REFERENCES registers (register_id), "
        "di BIGINT NOT NULL, kind INTEGER NOT NULL, receipt_type BIGINT, number BIGINT, "
        "ts BIGINT, total BIGINT, cancelled INTEGER NOT NULL, item_names TEXT NOT NULL, "
        "arrival_id BIGINT NOT NULL REFERENCES arrivals (arrival_id), "
        "PRIMARY KEY (register_id, di))",
        "CREATE INDEX documents_by_register_time ON documents (register_id, ts)",
        "CREATE INDEX documents_by_time ON documents (ts)",
        "CREATE INDEX documents_by_number ON documents (kind, number)",
        "CREATE INDEX documents_by_total ON documents (total)",
        // Apart from the search columns, so that a search reads no XML.
        "CREATE TABLE document_xml (register_id BIGINT NOT NULL, di BIGINT NOT NULL, xml " + blob +
            " NOT NULL, PRIMARY KEY (register_id, di), FOREIGN KEY (register_id, di) "
            "REFERENCES documents (register_id, di))",
        "CREATE TABLE conflicts (conflict_id " + key +
            ", register_id BIGINT NOT NULL REFERENCES registers (register_id), "
            "di BIGINT NOT NULL, xml " +
            blob + " NOT NULL, arrival_id BIGINT NOT NULL REFERENCES arrivals (arrival_id))",
        "CREATE INDEX conflicts_by_document ON conflicts (register_id, di)",
        "CREATE TABLE register_addresses (address TEXT PRIMARY KEY, "
        "register_id BIGINT NOT NULL REFERENCES registers (register_id), "
        "last_seen BIGINT NOT NULL)",
    };
}

void Run(Database& db, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) db.Execute(sql);
}

// Version 2: each item name once, in item_names, and the documents with the numbers of their
// names (item_names.h) instead of the names themselves, which took a fifth of the store and made
// a search by a word read all of them. The names of archived documents move over, a few
// thousand documents at a time.
void Version2(Database& db) {
    const std::string key(GeneratedKey(db.dialect()));
    Run(db, {
                "CREATE TABLE item_names (name_id " + key + ", name TEXT NOT NULL UNIQUE)",
                "ALTER TABLE documents ADD COLUMN item_ids TEXT NOT NULL DEFAULT ''",
            });
    ItemNameIds ids(db);
    const auto read = db.Prepare(
        "SELECT register_id, di, item_names FROM documents WHERE (register_id, di) > (?, ?) "
        "AND item_names <> '' ORDER BY register_id, di LIMIT 5000");
    const auto write =
        db.Prepare("UPDATE documents SET item_ids = ? WHERE register_id = ? AND di = ?");
    struct Names {
        std::int64_t register_id;
        std::int64_t di;
        std::vector<std::string> names;
    };
    std::int64_t register_id = -1;
    std::int64_t di = -1;
    for (;;) {
        std::vector<Names> batch;
        read->Reset();
        read->BindInt(1, register_id);
        read->BindInt(2, di);
        while (read->Step()) {
            Names& names = batch.emplace_back(Names{read->Int(0), read->Int(1), {}});
            const std::string text = read->Text(2);
            for (std::size_t from = 0; from <= text.size();) {
                const std::size_t end = std::min(text.find('\n', from), text.size());
                names.names.push_back(text.substr(from, end - from));
                from = end + 1;
            }
        }
        if (batch.empty()) break;
        for (const Names& names : batch) {
            write->Reset();
            write->BindText(1, ids.Ids(names.names));
            write->BindInt(2, names.register_id);
            write->BindInt(3, names.di);
            write->Run();
        }
        register_id = batch.back().register_id;
        di = batch.back().di;
    }
    Run(db, {"ALTER TABLE documents DROP COLUMN item_names"});
}

// Migration n brings an archive of version n - 1 to version n.
const std::vector<std::function<void(Database&)>>& Migrations() {
    static const std::vector<std::function<void(Database&)>> migrations = {
        [](Database& db) { Run(db, Version1(db.dialect())); },
        Version2,
    };
    return migrations;
}

// What the store holds: nothing (0), or an archive of a version this program can use or upgrade.
int StoredVersion(Database& db) {
    std::vector<std::string> tables;
    const auto names = db.Prepare(TableNamesQuery(db.dialect()));
    while (names->Step()) tables.push_back(names->Text(0));
    if (tables.empty()) return 0;
    if (std::find(tables.begin(), tables.end(), kIdentityTable) == tables.end()) {
        std::sort(tables.begin(), tables.end());
        std::string listed;
        for (std::size_t i = 0; i < tables.size() && i < 5; ++i) {
            listed += (i == 0 ? "" : ", ") + tables[i];
        }
        if (tables.size() > 5) listed += ", ...";
        throw ArchiveError(
            ArchiveFailure::kNotAnArchive,
            db.Describe() + " is not a Tavrelo archive: it holds other tables (" + listed + ")");
    }
    std::string application;
    std::int64_t version = -1;
    try {
        const auto row =
            db.Prepare("SELECT application, version FROM tavrelo_archive WHERE id = 1");
        if (row->Step()) {
            application = row->Text(0);
            version = row->Int(1);
        }
    } catch (const ArchiveError& error) {
        if (error.failure() != ArchiveFailure::kFailed) throw;
        application.clear();
    }
    if (application != kApplication || version < 1) {
        throw ArchiveError(ArchiveFailure::kNotAnArchive,
                           db.Describe() +
                               " is not a Tavrelo archive: its table tavrelo_archive is not one "
                               "that Tavrelo writes");
    }
    if (version > kArchiveVersion) {
        throw ArchiveError(ArchiveFailure::kNewerVersion,
                           db.Describe() + " was made by a newer Tavrelo (archive version " +
                               std::to_string(version) + "; this program knows versions up to " +
                               std::to_string(kArchiveVersion) +
                               "): open it with that version or a later one");
    }
    return static_cast<int>(version);
}

}  // namespace

void PrepareSchema(Database& db, bool writable) {
    // A look without the write lock first: an archive of this version needs nothing else, and
    // readers need not wait for a writer.
    int version = 0;
    {
        Transaction look(db, TransactionMode::kRead);
        version = StoredVersion(db);
        look.Commit();
    }
    if (version == kArchiveVersion) {
        db.Adopt();
        return;
    }
    if (!writable || db.ReadOnly()) {
        throw ArchiveError(version == 0 ? ArchiveFailure::kUnavailable : ArchiveFailure::kReadOnly,
                           version == 0 ? db.Describe() + " holds no archive yet"
                                        : db.Describe() +
                                              " was made by an older Tavrelo and must be "
                                              "upgraded, which needs write access");
    }
    Transaction change(db, TransactionMode::kWrite);
    LockSchema(db);
    // Another program may have created or upgraded the archive meanwhile.
    version = StoredVersion(db);
    if (version == 0) {
        db.Execute(CreateIdentityTable());
        const auto insert =
            db.Prepare("INSERT INTO tavrelo_archive (id, application, version) VALUES (1, ?, 0)");
        insert->BindText(1, kApplication);
        insert->Run();
    }
    const auto& migrations = Migrations();
    for (int next = version + 1; next <= kArchiveVersion; ++next) {
        migrations[static_cast<std::size_t>(next - 1)](db);
        const auto update = db.Prepare("UPDATE tavrelo_archive SET version = ? WHERE id = 1");
        update->BindInt(1, next);
        update->Run();
    }
    change.Commit();
    db.Adopt();
}

}  // namespace tavrelo::archive
