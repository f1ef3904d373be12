#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrelo {

// The one-character mark of a tax group as the tape prints it: 0 a space, 1 the Latin "A", 2 to 5
// the Cyrillic Б В Г Д, 6 "*". Any other index gives the text "Много параметров", which then
// stands in the line like a letter. CP1251.
std::string TaxLetter(int index);

// The tax-group index of a model `tx` text: optional leading blanks, an optional sign and decimal
// digits. ConversionError for anything else, a blank or empty text included.
int TaxIndex(std::string_view text);

// The letter of a model tax text for the groups 1 to 6 (CP1251), as exports and the audit name a
// group; nothing for group 0 (no tax), other groups and texts that are no group index.
std::optional<std::string> TaxGroupLetter(std::string_view tx);

// The tax text without the blanks around it: " 4" and "4" name one group.
std::string TaxGroupKey(std::string_view tx);

}  // namespace tavrelo
