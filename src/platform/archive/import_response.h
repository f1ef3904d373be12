#pragma once

#include <functional>
#include <string_view>

#include "archive/archive.h"
#include "archive/archive_import.h"

namespace tavrelo::archive {

// The documents of a response, the XML of a retrieval or the bytes of a saved tape, into the
// archive under `arrival`, counted into `summary`: read whole as ReadTapeDocuments reads it (a
// response it refuses throws ParseError, ConversionError or TapeShapeError and stores nothing),
// then stored by StoreDocuments (ArchiveError, with the batches before kept and counted).
void ImportResponse(Archive& archive, Arrival& arrival, std::string_view response,
                    StoreSummary& summary,
                    const std::function<void(const DocumentFacts&)>& conflict = nullptr);

}  // namespace tavrelo::archive
