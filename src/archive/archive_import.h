#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

#include "archive/archive.h"

namespace tavrelo::archive {

// Documents stored per transaction: an import that is killed or cut loses at most these, and a
// second import of the same documents stores them then.
inline constexpr std::size_t kImportBatch = 256;

// Stores documents that arrived together (an imported file, a retrieval of the desktop's request
// window) in transactions of kImportBatch, in their order, and adds the outcome of each batch to
// `summary` once it is committed; `conflict` (when given) is told of every document that was kept
// aside as a conflict. Throws ArchiveError; the batches committed before stay, and `summary`
// counts them.
void StoreDocuments(Archive& archive, Arrival& arrival, std::span<const IncomingDocument> documents,
                    StoreSummary& summary,
                    const std::function<void(const DocumentFacts&)>& conflict = nullptr);

}  // namespace tavrelo::archive
