/*
 * Lists a receipt's recorded lines by walking line numbers 1 to line_count() and skipping those
 * whose kind is kind_none.
 */
#include "export/receipt_lines.h"

namespace tavrelo {

std::vector<ReceiptLine> OrderedLines(check& receipt) {
    std::vector<ReceiptLine> lines;
    const int count = receipt.line_count();
    for (int line = 1; line <= count; ++line) {
        const line_ref ref = receipt.line_at(line);
        if (ref.kind != kind_none) lines.push_back({line, ref.kind, ref.index});
    }
    return lines;
}

}  // namespace tavrelo
