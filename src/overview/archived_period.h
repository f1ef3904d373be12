#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "audit/finding.h"
#include "overview/turnover.h"
#include "tape/response_reader.h"

namespace tavrelo::overview {

// What the overview shows of one register over a period of the archive.
struct PeriodOverview {
    Turnover turnover;
    // The audit of the period's documents in DI order, as a tape holding just them is audited.
    AuditReport audit;
    // What only the archive tells of them (audit/archive_audit.h): where each gap comes from, and
    // the versions kept aside.
    std::vector<Finding> archive_findings;
};

// The register `fn`'s documents in the archive, of the TS range `period` (yyyymmddhhmmss, both
// ends count) or all of them, walked once with `reader` and `batch` documents at a time, so that
// a year of a busy shop never sits in memory whole: the Z-reports added up, every document
// audited, as `tavrelo-cli audit --archive` audits them. Throws ArchiveError, and what the reader
// throws for a stored text it refuses.
PeriodOverview ReadArchivedPeriod(archive::Archive& archive, const ResponseReader& reader,
                                  const std::string& fn,
                                  const std::optional<archive::Range>& period,
                                  std::size_t batch = 2000);

}  // namespace tavrelo::overview
