#pragma once

#include <vector>

#include "model/receipt.h"

namespace tavrelo {

// One line of a receipt in printing order: its number, kind (line_kind) and index in the
// collection of that kind.
struct ReceiptLine {
    int line = 0;
    int kind = 0;
    int index = 0;
};

// The recorded lines of a receipt in the order the tape prints them (lines 1 to line_count());
// a line number nothing was recorded under is left out, as the tape leaves it out.
std::vector<ReceiptLine> OrderedLines(check& receipt);

}  // namespace tavrelo
