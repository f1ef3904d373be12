/*
 * Finds rows in display lines: a case-folded text search that wraps around, and the rows where a
 * receipt or a Z-report shows its number. ShownDocumentNumbers snapshots each document's DI and
 * display number from the model, and FindDocumentRow uses that snapshot to pick the right row
 * finder.
 */
#include "app/tape_search.h"

#include <cmath>

#include "app/ui_text.h"
#include "common/numbers.h"
#include "platform/qt/qt_text.h"

namespace tavrelo {
namespace {

constexpr std::size_t kReceiptNumberDigits = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number a receipt's closing line starts with: two blanks, nine digits, then a blank or the
// end of the line.
std::optional<long long> ReceiptNumberOf(const std::string& line) {
    // Example: two blanks, "000000123", then a blank gives 123; a twelfth character other than a
    // blank, or fewer than eleven characters, gives nothing.
    const std::size_t end = 2 + kReceiptNumberDigits;
    if (line.size() < end || line.compare(0, 2, "  ") != 0) return std::nullopt;
    if (line.size() > end && line[end] != ' ') return std::nullopt;
    long long number = 0;
    for (std::size_t i = 2; i < end; ++i) {
        if (!IsDigit(line[i])) return std::nullopt;
        number = number * 10 + (line[i] - '0');
    }
    return number;
}

}  // namespace

std::optional<int> FindLine(const std::vector<std::string>& lines, const QString& needle, int from,
                            bool forward) {
    const int count = static_cast<int>(lines.size());
    if (needle.isEmpty() || count == 0) return std::nullopt;
    const QString folded = needle.toCaseFolded();
    // Out of range, from becomes the last row going forward, so row 0 is checked first, or row 0
    // going back, so the last row is checked first.
    if (from < 0 || from >= count) from = forward ? count - 1 : 0;
    for (int step = 1; step <= count; ++step) {
        // Example: five rows, from 3, forward checks rows 4, 0, 1, 2, then 3.
        const int row = forward ? (from + step) % count : (from - step + count) % count;
        if (ToQString(lines[static_cast<std::size_t>(row)]).toCaseFolded().contains(folded)) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<int> FindReceiptRow(const std::vector<std::string>& lines, long long number) {
    for (std::size_t row = 0; row < lines.size(); ++row) {
        if (ReceiptNumberOf(lines[row]) == number) return static_cast<int>(row);
    }
    return std::nullopt;
}

std::optional<int> FindZvitRow(const std::vector<std::string>& lines, long long number) {
    // The title must match the whole line, leading blanks included.
    const std::string title = Cp("           Z-звіт N ") + std::to_string(number);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        if (lines[row] == title) return static_cast<int>(row);
    }
    return std::nullopt;
}

std::vector<DocumentNumber> ShownDocumentNumbers(rq& model) {
    std::vector<DocumentNumber> numbers;
    for (int i = 0; i < model.cur(); ++i) {
        dat& doc = model.dat_at(i);
        // Receipts take the number of their first check entry and Z-reports that of their first
        // Z-report record; each DI is rounded.
        if (doc.is_check()) {
            numbers.push_back(
                {std::llround(doc.di()), false, std::llround(doc.check_at(0).e().no())});
        } else {
            numbers.push_back({std::llround(doc.di()), true, TruncToInt32(doc.zvit_at(0).no())});
        }
    }
    return numbers;
}

std::optional<int> FindDocumentRow(const std::vector<DocumentNumber>& documents,
                                   const std::vector<std::string>& lines, long long di) {
    for (const DocumentNumber& doc : documents) {
        // The first document with a matching DI decides, even when its row is not found.
        if (doc.di != di) continue;
        return doc.zvit ? FindZvitRow(lines, doc.number) : FindReceiptRow(lines, doc.number);
    }
    return std::nullopt;
}

}  // namespace tavrelo
