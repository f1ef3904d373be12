/*
 * Maps a model's tax text to the one-character mark the tape prints for its group, and trims tax
 * texts into keys. TaxGroupLetter parses with TaxIndex before asking TaxLetter, and turns a parse
 * failure into no letter instead of an exception.
 */
#include "render/tax_letter.h"

#include "common/cp1251_literal.h"
#include "common/errors.h"
#include "common/numbers.h"

namespace tavrelo {

std::string TaxLetter(int index) {
    switch (index) {
        case 0:
            return " ";
        case 1:
            return "A";  // Latin, byte 0x41
        case 2:
            return std::string("Б"_cp);
        case 3:
            return std::string("В"_cp);
        case 4:
            return std::string("Г"_cp);
        case 5:
            return std::string("Д"_cp);
        case 6:
            return "*";
        default:
            return std::string("Много параметров"_cp);
    }
}

int TaxIndex(std::string_view text) { return ParseIntSkippingLeadingBlanks(text); }

std::optional<std::string> TaxGroupLetter(std::string_view tx) {
    try {
        const int index = TaxIndex(tx);
        // Group 0 is left out here even though TaxLetter maps it to a space, so the text "0" gives
        // no letter.
        if (index >= 1 && index <= 6) return TaxLetter(index);
    } catch (const ConversionError&) {
        // Not a group index: the text stands alone.
    }
    return std::nullopt;
}

std::string TaxGroupKey(std::string_view tx) {
    const auto first = tx.find_first_not_of(' ');
    // An empty or all-blank text gives an empty key; "  4 " gives "4".
    if (first == std::string_view::npos) return {};
    const auto last = tx.find_last_not_of(' ');
    return std::string(tx.substr(first, last - first + 1));
}

}  // namespace tavrelo
