#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive.h"

namespace tavrelo::archive {

// The columns of an archived document in a list of documents found, as `search` prints them.
// Windows-1251.

// dd.mm.yyyy hh:mm:ss; the digits as they are when they are not 14; "-" without a timestamp.
std::string ListedTime(const std::optional<std::int64_t>& timestamp);

// The kind as the request window names the document types: "Z-отчет", "Чек", "Внес./Изъят.",
// a return "Чек возврата", with " (аннулирован)" after a cancelled receipt.
std::string ListedKind(const ArchivedDocument& document);

// The receipt or Z-report number; "-" without one.
std::string ListedNumber(const ArchivedDocument& document);

// The receipt total in currency units ("128.50"); "-" without one (a Z-report).
std::string ListedTotal(const ArchivedDocument& document);

}  // namespace tavrelo::archive
