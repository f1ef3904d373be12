#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrelo {

// A warning is an inconsistency of the tape; a note only informs (a cancelled receipt, a shift
// that could not be reconciled because the tape does not hold all of it).
enum class FindingSeverity { kWarning, kNote };

struct Finding {
    FindingSeverity severity = FindingSeverity::kWarning;
    std::int64_t document = 0;  // DI of the document the finding is about
    std::string text;           // CP1251, what differs
};

struct AuditReport {
    int documents = 0;
    std::vector<Finding> findings;  // in the order of the documents on the tape

    int warnings() const;
};

}  // namespace tavrelo
