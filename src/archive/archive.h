#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/database.h"
#include "archive/document_facts.h"

namespace tavrelo::archive {

enum class OpenMode { kRead, kWrite };

// How a document that arrived at the archive fared.
enum class StoreOutcome {
    kNew,              // kept
    kAlreadyArchived,  // the same bytes were there already
    kConflict,         // another document with the same register and DI was there: this one is kept
                       // aside (once for each distinct version), the archived one stays as it was
};

// What became of documents stored together, for one register.
struct StoreCounts {
    std::int64_t added = 0;      // new in the archive
    std::int64_t archived = 0;   // there already with the same bytes
    std::int64_t conflicts = 0;  // another version was archived: this one is kept aside

    void Add(StoreOutcome outcome) {
        switch (outcome) {
            case StoreOutcome::kNew:
                ++added;
                break;
            case StoreOutcome::kAlreadyArchived:
                ++archived;
                break;
            case StoreOutcome::kConflict:
                ++conflicts;
                break;
        }
    }
    StoreCounts& operator+=(const StoreCounts& other) {
        added += other.added;
        archived += other.archived;
        conflicts += other.conflicts;
        return *this;
    }
};

// The counts by register, by fiscal number (Windows-1251).
using StoreSummary = std::map<std::string, StoreCounts>;

// A document on its way into the archive: its bytes exactly as received (DAT through MAC,
// Windows-1251) and what was read from them.
struct IncomingDocument {
    std::string_view xml;
    DocumentFacts facts;
};

// Where documents come from: one import of a file ("import", its path) or one sync with a
// register ("sync", its address), or one retrieval of the desktop's request window ("request",
// the register's address). Recorded with the first documents stored under it, with the time.
struct Arrival {
    std::string how;
    std::string source;              // UTF-8
    std::optional<std::int64_t> id;  // set by the archive once recorded
};

// A register of the archive and what it holds. Texts are Windows-1251.
struct RegisterSummary {
    std::string fn;
    std::string zn;
    std::string tn;
    std::optional<std::string> name;  // a name line for the register, when one is known
    std::int64_t documents = 0;
    std::optional<std::int64_t> first_di;
    std::optional<std::int64_t> last_di;
    std::optional<std::int64_t> first_timestamp;  // yyyymmddhhmmss
    std::optional<std::int64_t> last_timestamp;
};

// One archived document as a search lists it.
struct ArchivedDocument {
    std::string fn;
    std::int64_t di = 0;
    DocumentKind kind = DocumentKind::kReceipt;
    std::optional<std::int64_t> receipt_type;
    std::optional<std::int64_t> number;
    std::optional<std::int64_t> timestamp;
    std::optional<std::int64_t> total;
    bool cancelled = false;
};

// An archived document with its XML bytes.
struct ArchivedText {
    ArchivedDocument document;
    std::string xml;
};

// Both ends count.
struct Range {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Which documents to find; every condition given must hold.
struct DocumentQuery {
    std::optional<std::string> fn = {};  // Windows-1251
    std::optional<Range> di = {};
    std::optional<Range> timestamp = {};  // yyyymmddhhmmss
    std::optional<DocumentKind> kind = {};
    std::optional<Range> number = {};        // receipt or Z-report number
    std::optional<std::int64_t> total = {};  // hundredths
    std::optional<std::string> text = {};    // Windows-1251; found in an item name, any case
};

// A version of a document that differed from the archived one.
struct ConflictRecord {
    std::string fn;
    std::int64_t di = 0;
    std::string xml;           // the version kept aside
    std::string archived_xml;  // the version in the archive
    std::string how;
    std::string source;
    std::int64_t arrived = 0;  // seconds since 1970-01-01 UTC
};

// An arrival as recorded: how and from where documents came, and when.
struct ArrivalRecord {
    std::int64_t id = 0;
    std::string how;           // "import" or "sync"
    std::string source;        // UTF-8: the file or the register's address
    std::int64_t started = 0;  // seconds since 1970-01-01 UTC
};

// An archived document's DI and the arrival that brought it.
struct DocumentArrival {
    std::int64_t di = 0;
    std::int64_t arrival_id = 0;
};

// The archive: every document once, keyed by register (its fiscal number FN) and DI, with its
// XML exactly as received. One archive logic over any store behind Database. An Archive is used
// from one thread at a time; several Archives (threads, processes) may share one store.
class Archive {
  public:
    // Takes the store and makes the archive ready in it (schema.h). kRead refuses a store that
    // holds no archive yet instead of creating one. Throws ArchiveError.
    Archive(std::unique_ptr<Database> db, OpenMode mode);
    ~Archive();

    std::string Describe() const { return db_->Describe(); }

    // Stores documents that arrived together in one transaction: all are decided and kept, or,
    // when an ArchiveError is thrown, none (a killed process loses this batch at most). The
    // outcomes are in the order of `documents`; when one batch holds the same register and DI
    // twice, the first one counts as the archived one.
    std::vector<StoreOutcome> Store(Arrival& arrival, std::span<const IncomingDocument> documents);

    std::vector<RegisterSummary> Registers();

    // The register's document with the highest DI, where a sync would go on from.
    std::optional<ArchivedDocument> LastDocument(std::string_view fn);

    // The documents that match, by register and DI.
    std::vector<ArchivedDocument> Find(const DocumentQuery& query);

    // The same with their XML.
    std::vector<ArchivedText> Texts(const DocumentQuery& query);

    // The versions kept aside, by register and DI; of one register when `fn` is given.
    std::vector<ConflictRecord> Conflicts(const std::optional<std::string>& fn = std::nullopt);

    // Remembers that the register `fn` (already in the archive) answered at `address`, so that
    // a sync can tell when another register answers there.
    void NoteAddress(std::string_view address, std::string_view fn);
    std::optional<std::string> RegisterAt(std::string_view address);

    // The DI of each document that matches, with the arrival that brought it, by register and DI.
    // Reads no XML.
    std::vector<DocumentArrival> DocumentArrivals(const DocumentQuery& query);

    // The arrival recorded under `id`; nothing for an id never given.
    std::optional<ArrivalRecord> ArrivalById(std::int64_t id);

    // The fiscal numbers of the registers, in order: what Registers() gives without counting
    // their documents, which takes a walk over all of them.
    std::vector<std::string> FiscalNumbers();

    // The DIs of the register's archived documents within `di`, ascending: what a sync need not
    // fetch again.
    std::vector<std::int64_t> DocumentNumbers(std::string_view fn, const Range& di);

  private:
    struct Statements;

    std::int64_t RegisterId(const DocumentFacts& facts, std::map<std::string, std::int64_t>& added);
    // `names`: the document's item names as the store keeps them.
    StoreOutcome StoreOne(const IncomingDocument& document, const std::vector<std::string>& names,
                          std::int64_t register_id, std::int64_t arrival_id);
    std::unique_ptr<Statement> Select(const std::string& columns, const std::string& from,
                                      const DocumentQuery& query);

    std::unique_ptr<Database> db_;
    OpenMode mode_;
    std::unique_ptr<Statements> statements_;
    std::map<std::string, std::int64_t> register_ids_;  // fn -> register_id, of committed rows
};

}  // namespace tavrelo::archive
