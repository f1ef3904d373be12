#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrelo::archive {

enum class DocumentKind { kReceipt = 0, kZReport = 1 };

// What the archive keeps of a document beside its XML, to find it: all taken from the exact
// texts of the XML, never through a float. Texts are Windows-1251.
struct DocumentFacts {
    std::string fn;  // the register's fiscal number (DAT FN): with `di`, the document's key
    std::string zn;  // serial number (DAT ZN)
    std::string tn;  // tax number (DAT TN)
    std::int64_t di = 0;
    DocumentKind kind = DocumentKind::kReceipt;
    std::optional<std::int64_t> receipt_type;  // C T: 0 sale, 1 return, 2 cash in/out
    std::optional<std::int64_t> number;        // receipt number (E NO) or Z-report number (Z NO)
    std::optional<std::int64_t> timestamp;     // TS as yyyymmddhhmmss, when it is 14 digits
    std::optional<std::int64_t> total;         // receipt total (E SM) in hundredths, when whole
    bool cancelled = false;                    // E VD is 1
    std::vector<std::string> item_names;       // NM of the P and CP lines, in order
};

}  // namespace tavrelo::archive
