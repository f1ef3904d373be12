/*
 * Reads the whole response into documents with their facts before storing any of them, so a
 * response the reader refuses stores nothing.
 */
#include "platform/archive/import_response.h"

#include <vector>

#include "platform/archive/tape_reader.h"

namespace tavrelo::archive {

void ImportResponse(Archive& archive, Arrival& arrival, std::string_view response,
                    StoreSummary& summary,
                    const std::function<void(const DocumentFacts&)>& conflict) {
    const std::vector<IncomingDocument> documents = ReadTapeDocuments(response);
    StoreDocuments(archive, arrival, documents, summary, conflict);
}

}  // namespace tavrelo::archive
