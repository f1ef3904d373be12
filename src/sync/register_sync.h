#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_error.h"
#include "archive/document_facts.h"
#include "link/exchange.h"
#include "retrieval/date_values.h"
#include "retrieval/retrieval_observer.h"

namespace tavrelo::sync {

// What the archive keeps of one document, read from its bytes (DAT through its MAC,
// Windows-1251). The core cannot parse XML: the programs pass archive::ExtractDocumentFacts
// (platform/archive). Throws a tavrelo::Error for a document it cannot read.
using FactsReader = std::function<archive::DocumentFacts(std::string_view document_xml)>;

// The same for several documents at once, in their order: one pass over them costs less than one
// per document. Throws a tavrelo::Error when one of them cannot be read; the sync then reads them
// one by one to find it. The programs pass archive::ExtractFactsOfDocuments.
using BatchFactsReader = std::function<std::vector<archive::DocumentFacts>(
    const std::vector<std::string_view>& documents_xml)>;

struct SyncOptions {
    // The register's address as the archive remembers it (Archive::NoteAddress), "host:port": a
    // register with another fiscal number there than before is told apart by it.
    std::string address;
    // Fetch what the register holds from this time on (yyyymmddhhmmss, seconds ignored) instead
    // of from the register's last archived document.
    std::optional<std::int64_t> since;
    // The local date and time, the end of the period the register is asked for.
    std::function<LocalDateTime()> now = CurrentLocalDateTime;
    // Asked before each document; true ends the sync there (SyncEnd::kStopped). May be empty.
    std::function<bool()> stop_requested;
    // The documents are stored in small batches, each in one transaction, while the next ones
    // are fetched: a batch once it holds `batch_documents`, or once its first document has
    // waited `batch_time`, and whatever waits when the sync ends. A transaction per document
    // would make the store several times slower than the register's link on loopback. A killed
    // process loses at most what waits (the next sync fetches it again), a cut connection nothing.
    std::size_t batch_documents = 64;
    std::chrono::milliseconds batch_time{250};
    // When given, reads the documents of a batch together; `facts` reads the first document,
    // and any batch this one refuses. Must be callable from another thread, as `facts`.
    BatchFactsReader read_together;
};

enum class SyncEnd {
    kComplete,
    // The second failed exchange (RegisterErrorMessage() has been shown), or a lost connection
    // (reported through the exchange's ConnectionLossHandler).
    kRetrievalFailed,
    // A reply too short to cut, a number range that is no number, or a document that cannot be
    // read (see `reason`).
    kBadResponse,
    // The archive failed (see `reason` and `archive_failure`).
    kArchiveFailed,
    // SyncOptions::stop_requested said so.
    kStopped,
};

// A document by its key.
struct DocumentKey {
    std::string fn;  // Windows-1251
    std::int64_t di = 0;
};

struct SyncResult {
    SyncEnd end = SyncEnd::kComplete;
    // Why it ended early, UTF-8 (as ArchiveError's messages); empty when complete.
    std::string reason;
    std::optional<archive::ArchiveFailure> archive_failure;  // with kArchiveFailed
    // The register synced (Windows-1251): the fiscal number of the first document that came, or
    // the one remembered at the address when none came; empty when neither is known.
    std::string fn;
    // Per register (a tape that holds documents of several registers keeps each apart). The
    // register synced is always listed once `fn` is known, also with nothing new.
    archive::StoreSummary counts;
    // The documents kept aside as conflicts, in the order they came.
    std::vector<DocumentKey> conflicts;
    // Set when another register answered at this address than before: the register remembered
    // there. Its documents and the new register's are kept apart; the address now names `fn`.
    std::optional<std::string> previous_fn;
};

// Fetches what the register holds that the archive lacks, over a connected and identified
// exchange, and stores the documents as they come, in small batches (SyncOptions), so that a cut
// connection loses nothing that came, a killed process little, and the next sync goes on from
// there:
//   - the period from the register's last archived document (or `since`, or 01.01.00 00:00) to
//     now is asked with one "F" query; every document of the range it names that the archive
//     does not hold is fetched by DI;
//   - then the next numbers, until the register gives none (a register whose clock is ahead, an
//     "F" without answer);
//   - the first document that comes names the register: when it carries another fiscal number
//     than the one remembered at the address, the sync plans anew for that register alone.
// A document the register does not give (its first reply ends it) is a gap, which is normal.
// The observer sees the retrieval as the progress window does: RetrievalStarted, then per
// document DocumentStarting and ProgressChanged, and ShowMessage for the second failed exchange.
// The observer is called on the caller's thread only. The documents are read and stored on a
// thread of the sync's own while the next ones are fetched: `facts` must be callable from
// another thread, and nobody else may use `archive` (an Archive is used from one thread at a
// time) until the sync has returned; give it an Archive of its own.
// Every failure ends up in the result; nothing is thrown but std::bad_alloc and the like.
SyncResult SyncRegister(Exchange& exchange, archive::Archive& archive, const FactsReader& facts,
                        RetrievalObserver& observer, const SyncOptions& options);

}  // namespace tavrelo::sync
