#include "archive/archive_import.h"

#include <algorithm>
#include <vector>

namespace tavrelo::archive {

void StoreDocuments(Archive& archive, Arrival& arrival, std::span<const IncomingDocument> documents,
                    StoreSummary& summary,
                    const std::function<void(const DocumentFacts&)>& conflict) {
    for (std::size_t from = 0; from < documents.size(); from += kImportBatch) {
        const auto batch = documents.subspan(from, std::min(kImportBatch, documents.size() - from));
        const std::vector<StoreOutcome> outcomes = archive.Store(arrival, batch);
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const DocumentFacts& facts = batch[i].facts;
            summary[facts.fn].Add(outcomes[i]);
            if (outcomes[i] == StoreOutcome::kConflict && conflict) conflict(facts);
        }
    }
}

}  // namespace tavrelo::archive
