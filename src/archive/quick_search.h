#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace tavrelo::archive {

// The desktop's one search field: what the operator typed (Windows-1251) as the queries it
// stands for, within the register `fn` when one is given.
//   - an amount with two or one decimals, "128.50", "128.5" or "128,50": receipts of that total;
//   - a whole number, "138": the receipt with that number, and receipts of that total (128 is
//     also 128.00), as the operator may mean either;
//   - anything else: receipts with an item whose name holds it, in any case.
// Blanks around the text do not count; an empty text asks for nothing.
std::vector<DocumentQuery> QuickSearchQueries(std::string_view text,
                                              const std::optional<std::string>& fn);

// The documents those queries find, each once, by register and DI.
std::vector<ArchivedDocument> QuickSearch(Archive& archive, std::string_view text,
                                          const std::optional<std::string>& fn);

// How a list of found documents names them (Windows-1251), as `search` does: the kind by the
// request window's document types ("Чек", "Чек возврата", "Внес./Изъят.", "Z-отчет"), with
// " (аннулирован)" for a cancelled receipt; the time as dd.mm.yyyy hh:mm:ss, "-" without one.
std::string KindText(const ArchivedDocument& document);
std::string StampText(const std::optional<std::int64_t>& timestamp);

}  // namespace tavrelo::archive
