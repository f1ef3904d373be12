/*
 * Walks one register's archived documents for a period, batch by batch. Each batch of stored texts
 * is rebuilt into one response and walked with a sink that passes every document to both the tape
 * audit and the turnover count. Those two objects outlive the loop, so their results cover the
 * whole period. The archive-only audit runs after the walk, with its own query.
 */
#include "overview/archived_period.h"

#include <algorithm>
#include <utility>

#include "archive/tape_documents.h"
#include "audit/archive_audit.h"
#include "audit/tape_audit.h"
#include "tape/load_tape.h"
#include "tape/tape_walk.h"

namespace tavrelo::overview {
namespace {

// Holds references to objects owned by ReadArchivedPeriod, so it must not outlive that call.
class PeriodSink final : public TapeDocumentSink {
  public:
    PeriodSink(TapeAudit& audit, TurnoverCount& turnover) : audit_(audit), turnover_(turnover) {}
    // Each document goes first to the audit, then to the turnover count.
    void Take(rq& model, int index, const DocumentNumbers& numbers) override {
        audit_.Document(model, index, numbers);
        turnover_.Document(model, index, numbers);
    }

  private:
    TapeAudit& audit_;
    TurnoverCount& turnover_;
};

}  // namespace

PeriodOverview ReadArchivedPeriod(archive::Archive& archive, const ResponseReader& reader,
                                  const std::string& fn,
                                  const std::optional<archive::Range>& period, std::size_t batch) {
    archive::DocumentQuery query;
    query.fn = fn;
    query.timestamp = period;
    // The list of DIs, small beside the texts, cuts the period into batches.
    const std::vector<archive::DocumentArrival> found = archive.DocumentArrivals(query);
    // A batch of 0 would never advance `first`, so it is raised to 1.
    batch = std::max<std::size_t>(batch, 1);
    TapeAudit audit;
    TurnoverCount turnover;
    PeriodSink sink(audit, turnover);
    for (std::size_t first = 0; first < found.size(); first += batch) {
        // `last` is inclusive. For example, 4500 arrivals with batch 2000 give 0..1999, 2000..3999
        // and 4000..4499.
        const std::size_t last = std::min(first + batch, found.size()) - 1;
        archive::DocumentQuery part = query;
        // The DIs of the batch's first and last arrival bound the texts fetched for it.
        part.di = archive::Range{found[first].di, found[last].di};
        std::vector<std::string> documents;
        for (archive::ArchivedText& text : archive.Texts(part)) {
            documents.push_back(std::move(text.xml));
        }
        std::string response = archive::ResponseText(documents);
        // Only the joined response is kept for the walk.
        documents.clear();
        // Each batch is a tape of its own to the walk; the audit and the count go on across.
        LoadedTape tape;
        LoadTapeText(reader, std::move(response), /*keep_documents=*/false, sink, tape);
    }
    PeriodOverview overview;
    overview.turnover = turnover.Result();
    overview.audit = audit.Finish();
    // Runs its own query over the same register and period.
    overview.archive_findings = AuditArchive(archive, fn, period);
    return overview;
}

}  // namespace tavrelo::overview
