#pragma once

#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "audit/finding.h"

namespace tavrelo {

// What only an archive can tell about the documents of one register (`fn`, Windows-1251), of
// `period` (timestamps yyyymmddhhmmss) or of all time, beyond what the audit of a tape holding
// them finds:
// - each gap in the DI sequence, with where it comes from: when the documents on both sides came
//   in one arrival, the register was asked for the numbers between and never gave them (a sync
//   asks for every number of its range, a saved tape holds what one retrieval gave); when they
//   came in different arrivals, nothing fetched those numbers between the two, which are named
//   (notes: the audit of the tape warns of the gap itself);
// - each version of an audited document that differed from the archived one and was kept aside
//   (warnings).
// The findings name the document after the gap or in conflict, in DI order. Throws ArchiveError.
std::vector<Finding> AuditArchive(archive::Archive& archive, const std::string& fn,
                                  const std::optional<archive::Range>& period = std::nullopt);

// The report of the audit of a tape of one register's documents in DI order, with the archive's
// findings about them: each after the tape's findings of its document.
AuditReport AddArchiveFindings(AuditReport report, std::vector<Finding> findings);

}  // namespace tavrelo
