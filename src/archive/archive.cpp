/*
 * Keeps fiscal documents in a SQL store behind Database, converting text between the core's
 * Windows-1251 and the store's UTF-8 at every boundary. Store takes a batch in one write
 * transaction: documents are put in key order, their item names learnt up front, the arrival
 * recorded once, each register found or created, and each document either inserted or compared
 * with the archived XML and, when different, kept aside as a conflict. The write statements are
 * prepared on first use and kept in Statements, while register_ids_ caches register ids of
 * committed rows. Each read method opens its own read transaction, prepares one query and turns
 * its rows back into Windows-1251 structures.
 */
#include "archive/archive.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "archive/archive_error.h"
#include "archive/case_fold.h"
#include "archive/item_names.h"
#include "archive/schema.h"
#include "archive/sql_dialect.h"
#include "common/cp1251.h"

namespace tavrelo::archive {
namespace {

// The store holds UTF-8 text, so that its own tools show it legibly; the core's is Windows-1251.
std::string ToStore(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }
std::string FromStore(std::string_view utf8) { return Utf8ToCp1251(utf8); }

// A file name may hold any bytes; the store takes valid UTF-8 only.
std::string ValidUtf8(std::string_view text) {
    // The length comes from the lead byte and each following byte must match 10xxxxxx; for example
    // "A\xD0" keeps 'A', but 0xD0 announces two bytes where only one is left, so it becomes
    // U+FFFD.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80         ? 1
                             : (byte >> 5) == 6  ? 2
                             : (byte >> 4) == 14 ? 3
                             : (byte >> 3) == 30 ? 4
                                                 : 0;
        bool valid = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD
            // Only one byte is skipped, so a valid sequence starting inside a broken one is still
            // kept.
            ++i;
        }
    }
    return out;
}

// Whole seconds since the epoch; used for arrivals.started and register_addresses.last_seen.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Item names as the store keeps them (item_names.h), folded and in UTF-8. A shop's few thousand
// names recur on every receipt: finding one here costs less than folding and converting it again.
class StoredNames {
  public:
    // The reference points into the map, and a later call that reaches kLimit clears it, so the
    // caller must copy the result at once, as ItemNames does.
    const std::string& Of(const std::string& cp1251) {
        if (const auto known = names_.find(cp1251); known != names_.end()) return known->second;
        // Bounded for a tape of ever new names.
        if (names_.size() >= kLimit) names_.clear();
        // Keyed by the raw Windows-1251 name; the value is the folded name converted to UTF-8.
        return names_.emplace(cp1251, ToStore(FoldCase(cp1251))).first->second;
    }

  private:
    static constexpr std::size_t kLimit = 100000;
    std::unordered_map<std::string, std::string> names_;
};

// A LIKE pattern that finds `word` anywhere; "!" escapes the pattern's own characters.
std::string ContainsPattern(std::string_view cp1251_word) {
    // If the folded word is 5_7, the pattern is %5!_7%, so '_' matches only itself.
    std::string pattern = "%";
    for (char c : ToStore(FoldCase(cp1251_word))) {
        if (c == '!' || c == '%' || c == '_') pattern += '!';
        pattern += c;
    }
    return pattern + "%";
}

// Column order matches the indexes read by ReadDocument (0 to 7); Texts appends the XML as column
// 8.
constexpr const char* kDocumentColumns =
    "r.fn, d.di, d.kind, d.receipt_type, d.number, d.ts, d.total, d.cancelled";

ArchivedDocument ReadDocument(const Statement& row) {
    ArchivedDocument document;
    document.fn = FromStore(row.Text(0));
    document.di = row.Int(1);
    // Only the stored value 1 means a Z-report; any other value reads as a receipt.
    document.kind = row.Int(2) == 1 ? DocumentKind::kZReport : DocumentKind::kReceipt;
    document.receipt_type = row.OptionalInt(3);
    document.number = row.OptionalInt(4);
    document.timestamp = row.OptionalInt(5);
    document.total = row.OptionalInt(6);
    document.cancelled = row.Int(7) != 0;
    return document;
}

}  // namespace

// The statements of Store, prepared once per archive.
struct Archive::Statements {
    // Each statement stays null until the first call that needs it prepares it.
    std::unique_ptr<Statement> insert_arrival;
    std::unique_ptr<Statement> insert_register;
    std::unique_ptr<Statement> register_id;
    std::unique_ptr<Statement> insert_document;
    std::unique_ptr<Statement> insert_xml;
    std::unique_ptr<Statement> archived_xml;
    std::unique_ptr<Statement> lock_document;
    std::unique_ptr<Statement> conflict_xml;
    std::unique_ptr<Statement> insert_conflict;
    // Created in the constructor, unlike the statements.
    std::unique_ptr<ItemNameIds> item_names;
    StoredNames stored_names;

    std::vector<std::string> ItemNames(const DocumentFacts& facts) {
        std::vector<std::string> names;
        names.reserve(facts.item_names.size());
        for (const std::string& name : facts.item_names) names.push_back(stored_names.Of(name));
        return names;
    }
};

Archive::Archive(std::unique_ptr<Database> db, OpenMode mode)
    : db_(std::move(db)), mode_(mode), statements_(std::make_unique<Statements>()) {
    statements_->item_names = std::make_unique<ItemNameIds>(*db_);
    // The second argument is true only for kWrite, which lets the schema be created; kRead refuses
    // a store without one.
    PrepareSchema(*db_, mode_ == OpenMode::kWrite);
    // Refused now rather than at the first document.
    if (mode_ == OpenMode::kWrite && db_->ReadOnly()) {
        throw ArchiveError(ArchiveFailure::kReadOnly,
                           Describe() + ": it cannot be written (read-only)");
    }
}

Archive::~Archive() = default;

std::vector<StoreOutcome> Archive::Store(Arrival& arrival,
                                         std::span<const IncomingDocument> documents) {
    if (mode_ != OpenMode::kWrite) {
        throw ArchiveError(ArchiveFailure::kReadOnly, Describe() + " was opened for reading");
    }
    // Every outcome starts as kNew; an empty batch returns before any transaction or arrival is
    // recorded.
    std::vector<StoreOutcome> outcomes(documents.size(), StoreOutcome::kNew);
    if (documents.empty()) return outcomes;
    // In key order, so that two writers lock the same rows in the same order and never wait for
    // each other in a circle; the stable sort keeps the arrival order among equal keys.
    std::vector<std::size_t> order(documents.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Documents (fn B, DI 3), (A, 7), (A, 2) give the order 2, 1, 0; the outcomes still go back to
    // their original positions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const DocumentFacts& x = documents[a].facts;
        const DocumentFacts& y = documents[b].facts;
        return x.fn != y.fn ? x.fn < y.fn : x.di < y.di;
    });

    Statements& s = *statements_;
    // Each document's names as the store keeps them, found once; the new ones are learnt first.
    std::vector<std::vector<std::string>> names(documents.size());
    std::vector<std::string> all_names;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        names[i] = s.ItemNames(documents[i].facts);
        all_names.insert(all_names.end(), names[i].begin(), names[i].end());
    }
    s.item_names->Learn(std::move(all_names));
    Transaction transaction(*db_, TransactionMode::kWrite);
    std::int64_t arrival_id = 0;
    // An id left by an earlier batch is reused, so an arrival is recorded once with its first
    // stored documents.
    if (arrival.id) {
        arrival_id = *arrival.id;
    } else {
        if (!s.insert_arrival) {
            s.insert_arrival = db_->Prepare(
                "INSERT INTO arrivals (how, source, started) VALUES (?, ?, ?) RETURNING "
                "arrival_id");
        }
        s.insert_arrival->Reset();
        s.insert_arrival->BindText(1, ValidUtf8(arrival.how));
        s.insert_arrival->BindText(2, ValidUtf8(arrival.source));
        s.insert_arrival->BindInt(3, Now());
        if (!s.insert_arrival->Step()) {
            throw ArchiveError(ArchiveFailure::kFailed, Describe() + ": no arrival recorded");
        }
        arrival_id = s.insert_arrival->Int(0);
        s.insert_arrival->Run();
    }
    // Registers inserted by this transaction stay here, out of register_ids_, until the commit
    // succeeds, so a failed batch leaves no id of an uncommitted row in the cache.
    std::map<std::string, std::int64_t> added;
    try {
        for (const std::size_t i : order) {
            const std::int64_t register_id = RegisterId(documents[i].facts, added);
            outcomes[i] = StoreOne(documents[i], names[i], register_id, arrival_id);
        }
        transaction.Commit();
    } catch (...) {
        // Any exception, not only ArchiveError, drops the names learnt for this batch before being
        // rethrown.
        s.item_names->Discard();
        throw;
    }
    // Names, arrival id and register ids are kept only after Commit has returned.
    s.item_names->Commit();
    arrival.id = arrival_id;
    register_ids_.merge(added);
    return outcomes;
}

std::int64_t Archive::RegisterId(const DocumentFacts& facts,
                                 std::map<std::string, std::int64_t>& added) {
    // The committed cache is checked first, then this batch's new registers, and only then the
    // store.
    if (const auto known = register_ids_.find(facts.fn); known != register_ids_.end()) {
        return known->second;
    }
    if (const auto known = added.find(facts.fn); known != added.end()) return known->second;
    Statements& s = *statements_;
    if (!s.insert_register) {
        // DO NOTHING leaves a register that is already there, including one another writer added,
        // as it is, with its first zn and tn; the id is then read with a separate select.
        s.insert_register = db_->Prepare(
            "INSERT INTO registers (fn, zn, tn) VALUES (?, ?, ?) ON CONFLICT (fn) DO NOTHING");
        s.register_id = db_->Prepare("SELECT register_id FROM registers WHERE fn = ?");
    }
    const std::string fn = ToStore(facts.fn);
    s.insert_register->Reset();
    s.insert_register->BindText(1, fn);
    s.insert_register->BindText(2, ToStore(facts.zn));
    s.insert_register->BindText(3, ToStore(facts.tn));
    s.insert_register->Run();
    s.register_id->Reset();
    s.register_id->BindText(1, fn);
    if (!s.register_id->Step()) {
        throw ArchiveError(ArchiveFailure::kFailed, Describe() + ": register not recorded");
    }
    const std::int64_t id = s.register_id->Int(0);
    s.register_id->Run();
    // Keyed by the Windows-1251 fn, the same key register_ids_ uses.
    added.emplace(facts.fn, id);
    return id;
}

StoreOutcome Archive::StoreOne(const IncomingDocument& document,
                               const std::vector<std::string>& names, std::int64_t register_id,
                               std::int64_t arrival_id) {
    Statements& s = *statements_;
    const DocumentFacts& facts = document.facts;
    // All six statements are prepared together, so one check covers them.
    if (!s.insert_document) {
        s.insert_document = db_->Prepare(
            "INSERT INTO documents (register_id, di, kind, receipt_type, number, ts, total, "
            "cancelled, item_ids, arrival_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (register_id, di) DO NOTHING");
        s.insert_xml =
            db_->Prepare("INSERT INTO document_xml (register_id, di, xml) VALUES (?, ?, ?)");
        s.archived_xml =
            db_->Prepare("SELECT xml FROM document_xml WHERE register_id = ? AND di = ?");
        s.lock_document = db_->Prepare("SELECT di FROM documents WHERE register_id = ? AND di = ?" +
                                       std::string(RowLock(db_->dialect())));
        s.conflict_xml = db_->Prepare("SELECT xml FROM conflicts WHERE register_id = ? AND di = ?");
        s.insert_conflict = db_->Prepare(
            "INSERT INTO conflicts (register_id, di, xml, arrival_id) VALUES (?, ?, ?, ?)");
    }
    Statement& insert = *s.insert_document;
    insert.Reset();
    insert.BindInt(1, register_id);
    insert.BindInt(2, facts.di);
    insert.BindInt(3, static_cast<std::int64_t>(facts.kind));
    insert.Bind(4, facts.receipt_type);
    insert.Bind(5, facts.number);
    insert.Bind(6, facts.timestamp);
    insert.Bind(7, facts.total);
    insert.BindInt(8, facts.cancelled ? 1 : 0);
    insert.BindText(9, s.item_names->Ids(names));
    insert.BindInt(10, arrival_id);
    insert.Run();
    // One changed row means the key (register_id, di) was new; zero means a document is already
    // there and must be compared.
    if (insert.Changes() == 1) {
        s.insert_xml->Reset();
        s.insert_xml->BindInt(1, register_id);
        s.insert_xml->BindInt(2, facts.di);
        s.insert_xml->BindBlob(3, document.xml);
        s.insert_xml->Run();
        return StoreOutcome::kNew;
    }

    const auto find = [&](Statement& statement) {
        statement.Reset();
        statement.BindInt(1, register_id);
        statement.BindInt(2, facts.di);
    };
    find(*s.archived_xml);
    // A documents row without its document_xml row is reported as damage rather than a conflict.
    if (!s.archived_xml->Step()) {
        throw ArchiveError(ArchiveFailure::kDamaged, Describe() + ": the XML of document " +
                                                         std::to_string(facts.di) + " is missing");
    }
    // Byte-for-byte comparison: any difference at all, even in whitespace, counts as another
    // version.
    const bool same = s.archived_xml->Blob(0) == document.xml;
    s.archived_xml->Run();
    if (same) return StoreOutcome::kAlreadyArchived;

    // Two writers with the same different version must keep it once.
    find(*s.lock_document);
    s.lock_document->Run();
    find(*s.conflict_xml);
    bool kept = false;
    while (!kept && s.conflict_xml->Step()) kept = s.conflict_xml->Blob(0) == document.xml;
    s.conflict_xml->Reset();
    if (!kept) {
        Statement& conflict = *s.insert_conflict;
        conflict.Reset();
        conflict.BindInt(1, register_id);
        conflict.BindInt(2, facts.di);
        conflict.BindBlob(3, document.xml);
        conflict.BindInt(4, arrival_id);
        conflict.Run();
    }
    // Reported as kConflict even when this version had already been kept aside earlier.
    return StoreOutcome::kConflict;
}

std::vector<RegisterSummary> Archive::Registers() {
    Transaction transaction(*db_, TransactionMode::kRead);
    // Each figure by itself, so that each is read from the index that holds it (the count from
    // the smallest, the ends of DI and TS from their own): one grouped pass over the documents
    // of every register took the desktop's archive window nearly half a second per million.
    const auto figure = [](const char* of) {
        return std::string("(SELECT ") + of +
               " FROM documents d WHERE d.register_id = r.register_id)";
    };
    const auto rows =
        db_->Prepare("SELECT r.fn, r.zn, r.tn, r.name, " + figure("COUNT(*)") + ", " +
                     figure("MIN(d.di)") + ", " + figure("MAX(d.di)") + ", " + figure("MIN(d.ts)") +
                     ", " + figure("MAX(d.ts)") + " FROM registers r ORDER BY r.fn");
    std::vector<RegisterSummary> registers;
    while (rows->Step()) {
        RegisterSummary summary;
        summary.fn = FromStore(rows->Text(0));
        summary.zn = FromStore(rows->Text(1));
        summary.tn = FromStore(rows->Text(2));
        // name is nullable; the other texts are read without a null check.
        if (!rows->IsNull(3)) summary.name = FromStore(rows->Text(3));
        summary.documents = rows->Int(4);
        summary.first_di = rows->OptionalInt(5);
        summary.last_di = rows->OptionalInt(6);
        summary.first_timestamp = rows->OptionalInt(7);
        summary.last_timestamp = rows->OptionalInt(8);
        registers.push_back(std::move(summary));
    }
    transaction.Commit();
    return registers;
}

std::unique_ptr<Statement> Archive::Select(const std::string& columns, const std::string& from,
                                           const DocumentQuery& query) {
    // "1 = 1" lets every condition below start with AND, whichever of them are given.
    std::string sql = "SELECT " + columns + " FROM " + from + " WHERE 1 = 1";
    if (query.fn) sql += " AND r.fn = ?";
    if (query.di) sql += " AND d.di BETWEEN ? AND ?";
    if (query.timestamp) sql += " AND d.ts BETWEEN ? AND ?";
    if (query.kind) sql += " AND d.kind = ?";
    if (query.number) sql += " AND d.number BETWEEN ? AND ?";
    if (query.total) sql += " AND d.total = ?";
    // The names that hold the word first: a handful of rows, where the documents are millions.
    const std::string pattern = query.text ? ContainsPattern(*query.text) : std::string();
    bool binds_pattern = false;
    // ItemIdsCondition sets binds_pattern; only when it is true is the pattern bound, last,
    // matching that condition's place at the end of the WHERE clause.
    if (query.text) sql += " AND " + ItemIdsCondition(*db_, pattern, binds_pattern);
    sql += " ORDER BY r.fn, d.di";
    auto statement = db_->Prepare(sql);
    // Parameters are bound in the same order the conditions were appended; with fn and di given,
    // fn is 1 and the DI range takes 2 and 3.
    int next = 1;
    const auto bind_range = [&](const Range& range) {
        statement->BindInt(next++, range.first);
        statement->BindInt(next++, range.last);
    };
    if (query.fn) statement->BindText(next++, ToStore(*query.fn));
    if (query.di) bind_range(*query.di);
    if (query.timestamp) bind_range(*query.timestamp);
    if (query.kind) statement->BindInt(next++, static_cast<std::int64_t>(*query.kind));
    if (query.number) bind_range(*query.number);
    if (query.total) statement->BindInt(next++, *query.total);
    if (binds_pattern) statement->BindText(next++, pattern);
    return statement;
}

// Nothing is returned for an unknown register or one without documents.
std::optional<ArchivedDocument> Archive::LastDocument(std::string_view fn) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto row = db_->Prepare(
        std::string("SELECT ") + kDocumentColumns +
        " FROM documents d JOIN registers r ON r.register_id = d.register_id WHERE r.fn = ? "
        "ORDER BY d.di DESC LIMIT 1");
    row->BindText(1, ToStore(fn));
    std::optional<ArchivedDocument> last;
    if (row->Step()) last = ReadDocument(*row);
    row->Run();
    transaction.Commit();
    return last;
}

std::vector<ArchivedDocument> Archive::Find(const DocumentQuery& query) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto rows = Select(
        kDocumentColumns, "documents d JOIN registers r ON r.register_id = d.register_id", query);
    std::vector<ArchivedDocument> found;
    while (rows->Step()) found.push_back(ReadDocument(*rows));
    transaction.Commit();
    return found;
}

std::vector<ArchivedText> Archive::Texts(const DocumentQuery& query) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto rows = Select(std::string(kDocumentColumns) + ", x.xml",
                             "documents d JOIN registers r ON r.register_id = d.register_id "
                             "JOIN document_xml x ON x.register_id = d.register_id AND x.di = d.di",
                             query);
    std::vector<ArchivedText> found;
    while (rows->Step()) found.push_back({ReadDocument(*rows), rows->Blob(8)});
    transaction.Commit();
    return found;
}

std::vector<ConflictRecord> Archive::Conflicts(const std::optional<std::string>& fn) {
    Transaction transaction(*db_, TransactionMode::kRead);
    // The join with document_xml supplies the archived version next to each version kept aside;
    // rows of one DI come in conflict_id order.
    std::string sql =
        "SELECT r.fn, c.di, c.xml, x.xml, a.how, a.source, a.started FROM conflicts c "
        "JOIN registers r ON r.register_id = c.register_id "
        "JOIN document_xml x ON x.register_id = c.register_id AND x.di = c.di "
        "JOIN arrivals a ON a.arrival_id = c.arrival_id";
    if (fn) sql += " WHERE r.fn = ?";
    sql += " ORDER BY r.fn, c.di, c.conflict_id";
    const auto rows = db_->Prepare(sql);
    if (fn) rows->BindText(1, ToStore(*fn));
    std::vector<ConflictRecord> conflicts;
    while (rows->Step()) {
        // how and source were stored through ValidUtf8 and are returned as UTF-8, without
        // conversion.
        conflicts.push_back({FromStore(rows->Text(0)), rows->Int(1), rows->Blob(2), rows->Blob(3),
                             rows->Text(4), rows->Text(5), rows->Int(6)});
    }
    transaction.Commit();
    return conflicts;
}

void Archive::NoteAddress(std::string_view address, std::string_view fn) {
    Transaction transaction(*db_, TransactionMode::kWrite);
    // The INSERT takes its row from a SELECT on registers, so an fn not in the archive inserts
    // nothing; an address seen before is moved to the new register with the new time.
    const auto note = db_->Prepare(
        "INSERT INTO register_addresses (address, register_id, last_seen) "
        "SELECT ?, register_id, ? FROM registers WHERE fn = ? "
        "ON CONFLICT (address) DO UPDATE SET register_id = excluded.register_id, "
        "last_seen = excluded.last_seen");
    note->BindText(1, ValidUtf8(address));
    note->BindInt(2, Now());
    note->BindText(3, ToStore(fn));
    note->Run();
    transaction.Commit();
}

std::optional<std::string> Archive::RegisterAt(std::string_view address) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto row = db_->Prepare(
        "SELECT r.fn FROM register_addresses a JOIN registers r ON r.register_id = a.register_id "
        "WHERE a.address = ?");
    // Passed through ValidUtf8 exactly as NoteAddress does, so the key matches the stored one.
    row->BindText(1, ValidUtf8(address));
    std::optional<std::string> fn;
    if (row->Step()) fn = FromStore(row->Text(0));
    row->Run();
    transaction.Commit();
    return fn;
}

std::vector<DocumentArrival> Archive::DocumentArrivals(const DocumentQuery& query) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto rows =
        Select("d.di, d.arrival_id",
               "documents d JOIN registers r ON r.register_id = d.register_id", query);
    std::vector<DocumentArrival> found;
    while (rows->Step()) found.push_back({rows->Int(0), rows->Int(1)});
    transaction.Commit();
    return found;
}

std::optional<ArrivalRecord> Archive::ArrivalById(std::int64_t id) {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto row = db_->Prepare("SELECT how, source, started FROM arrivals WHERE arrival_id = ?");
    row->BindInt(1, id);
    std::optional<ArrivalRecord> arrival;
    // how and source are returned as stored, in UTF-8.
    if (row->Step()) arrival = ArrivalRecord{id, row->Text(0), row->Text(1), row->Int(2)};
    row->Run();
    transaction.Commit();
    return arrival;
}

std::vector<std::string> Archive::FiscalNumbers() {
    Transaction transaction(*db_, TransactionMode::kRead);
    const auto rows = db_->Prepare("SELECT fn FROM registers ORDER BY fn");
    std::vector<std::string> numbers;
    while (rows->Step()) numbers.push_back(FromStore(rows->Text(0)));
    transaction.Commit();
    return numbers;
}

std::vector<std::int64_t> Archive::DocumentNumbers(std::string_view fn, const Range& di) {
    Transaction transaction(*db_, TransactionMode::kRead);
    // BETWEEN includes both ends, as Range requires.
    const auto rows = db_->Prepare(
        "SELECT d.di FROM documents d JOIN registers r ON r.register_id = d.register_id "
        "WHERE r.fn = ? AND d.di BETWEEN ? AND ? ORDER BY d.di");
    rows->BindText(1, ToStore(fn));
    rows->BindInt(2, di.first);
    rows->BindInt(3, di.last);
    std::vector<std::int64_t> numbers;
    while (rows->Step()) numbers.push_back(rows->Int(0));
    transaction.Commit();
    return numbers;
}

}  // namespace tavrelo::archive
