#include "archive/document_listing.h"

#include "common/cp1251_literal.h"
#include "common/decimal_text.h"

namespace tavrelo::archive {

std::string ListedTime(const std::optional<std::int64_t>& timestamp) {
    if (!timestamp) return "-";
    const std::string digits = std::to_string(*timestamp);
    if (digits.size() != 14) return digits;
    return digits.substr(6, 2) + "." + digits.substr(4, 2) + "." + digits.substr(0, 4) + " " +
           digits.substr(8, 2) + ":" + digits.substr(10, 2) + ":" + digits.substr(12, 2);
}

std::string ListedKind(const ArchivedDocument& document) {
    std::string kind;
    if (document.kind == DocumentKind::kZReport) {
        kind = "Z-отчет"_cp;
    } else if (document.receipt_type == 0) {
        kind = "Чек"_cp;
    } else if (document.receipt_type == 1) {
        kind = "Чек возврата"_cp;
    } else if (document.receipt_type == 2) {
        kind = "Внес./Изъят."_cp;
    } else {
        kind = std::string("Чек (тип "_cp) +
               (document.receipt_type ? std::to_string(*document.receipt_type) : "?") + ")";
    }
    if (document.cancelled) kind += " (аннулирован)"_cp;
    return kind;
}

std::string ListedNumber(const ArchivedDocument& document) {
    return document.number ? std::to_string(*document.number) : "-";
}

std::string ListedTotal(const ArchivedDocument& document) {
    return document.total ? HundredthsText(*document.total) : "-";
}

}  // namespace tavrelo::archive
