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

}  // namespace tavrelo::archive
