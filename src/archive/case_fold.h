#pragma once

#include <string>
#include <string_view>

namespace tavrelo::archive {

// Windows-1251 text in lower case: Latin and Cyrillic letters (Russian, Ukrainian, Belarusian,
// Serbian and Macedonian ones included); every other byte unchanged. The archive folds item names
// and the searched word alike, so that a search finds "Молоко" as "МОЛОКО" or "молоко" on every
// store, whatever the store's own collation does with Cyrillic.
std::string FoldCase(std::string_view cp1251);

}  // namespace tavrelo::archive
