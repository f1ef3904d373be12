/*
 * Writes the receipts of a tape as CSV rows, one row per printed receipt line. Begin writes the
 * header row. Document fills a base row with the document number, receipt number and timestamp,
 * then copies it for each ordered line and lets FillLine add the columns that depend on the line
 * kind. Z-report documents add no rows. Every number is taken from DocumentNumbers, so the XML
 * text is used where it exists, and each name is converted from CP1251 to UTF-8.
 */
#include "export/csv_export.h"

#include <array>

#include "common/cp1251.h"
#include "common/decimal_text.h"
#include "export/receipt_lines.h"
#include "model/document_numbers.h"
#include "model/vocabulary.h"
#include "render/tax_letter.h"

namespace tavrelo {
namespace {

// The enumerator order is the column order and must match the header names in Begin. kCount is the
// number of columns and sizes Row, so a new column needs a new enumerator here and a new header
// name there.
enum Column {
    kDi,
    kReceipt,
    kTimestamp,
    kKind,
    kName,
    kQuantity,
    kPrice,
    kAmount,
    kLetter,
    kCount
};
using Row = std::array<std::string, kCount>;

// Separates fields with commas, passes each field through CsvField and ends the row with CR LF;
// fields {"1", "a,b"} become 1,"a,b" followed by CR LF.
void Append(std::string& out, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i > 0) out += ',';
        out += CsvField(row[i]);
    }
    out += "\r\n";
}

// Returns an empty field when TaxGroupLetter finds no letter for the group; otherwise the CP1251
// letter is converted to UTF-8.
std::string LetterText(const std::string& tx) {
    const auto letter = TaxGroupLetter(tx);
    return letter ? Cp1251ToUtf8(*letter) : std::string();
}

// The columns of one line from `name` on.
void FillLine(Row& row, check& receipt, const ReceiptLine& line, const DocumentNumbers& numbers) {
    // `i` is the position in the collection of this line's kind, not the printed line number.
    const int i = line.index;
    switch (line.kind) {
        case kind_p:
        case kind_cp: {
            // The element code tells DocumentNumbers whose attributes to read; p and cp lines
            // share the sale type but keep their texts under different codes.
            const int code = line.kind == kind_p ? code_p : code_cp;
            sale& item = line.kind == kind_p ? receipt.p_at(i) : receipt.cp_at(i);
            row[kKind] = line.kind == kind_p ? "item" : "item_cp";
            row[kName] = Cp1251ToUtf8(item.nm());
            // Quantity and price stay empty when the XML did not write them, instead of showing
            // the model's initial value; the amount below is always filled, falling back to the
            // model.
            if (numbers.Has(code, i, "Q"))
                row[kQuantity] = numbers.Scaled(code, i, "Q", item.q(), 3);
            if (numbers.Has(code, i, "PRC"))
                row[kPrice] = numbers.Amount(code, i, "PRC", item.prc());
            row[kAmount] = numbers.Amount(code, i, "SM", item.sm());
            row[kLetter] = LetterText(item.tx());
            break;
        }
        case kind_d:
        case kind_s: {
            const int code = line.kind == kind_d ? code_d : code_s;
            sale_up_down& change = line.kind == kind_d ? receipt.d_at(i) : receipt.s_at(i);
            row[kKind] = line.kind == kind_d ? "discount" : "markup";
            row[kAmount] = numbers.Amount(code, i, "SM", change.sm());
            row[kLetter] = LetterText(change.tx());
            break;
        }
        case kind_m: {
            sale_pay& pay = receipt.m_at(i);
            row[kKind] = "payment";
            row[kName] = Cp1251ToUtf8(pay.nm());
            row[kAmount] = numbers.Amount(code_m, i, "SM", pay.sm());
            break;
        }
        case kind_i:
        case kind_o: {
            const int code = line.kind == kind_i ? code_i : code_o;
            sale_in_out& cash = line.kind == kind_i ? receipt.i_at(i) : receipt.o_at(i);
            row[kKind] = line.kind == kind_i ? "cash_in" : "cash_out";
            row[kName] = Cp1251ToUtf8(cash.nm());
            row[kAmount] = numbers.Amount(code, i, "SM", cash.sm());
            break;
        }
        case kind_l:
            row[kKind] = "comment";
            row[kName] = Cp1251ToUtf8(receipt.l_at(i).text());
            break;
        case kind_h:
            row[kKind] = "service_info";
            row[kName] = Cp1251ToUtf8(receipt.h_at(i).text());
            break;
        // Any kind not listed above becomes a cancel row that carries only the shared columns and
        // the kind.
        default:
            row[kKind] = "cancel";
            break;
    }
}

}  // namespace

// Returns the text unchanged unless it holds a comma, quote, CR or LF; otherwise wraps it in
// quotes and doubles each quote, so say "hi" becomes "say ""hi""".
std::string CsvField(const std::string& utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void CsvExport::Begin(std::string& out) {
    // The header names in Column order.
    Append(out, {"document", "receipt", "timestamp", "kind", "name", "quantity", "price", "amount",
                 "tax_letter"});
}

void CsvExport::Document(rq& model, int index, const DocumentNumbers& values, std::string& out) {
    dat& document = model.dat_at(index);
    // Only receipts are exported as CSV; a Z-report document contributes nothing.
    if (!document.is_check()) return;
    check& receipt = document.check_at(document.cur_check());
    Row base;
    // DI is read from the document element and NO from the receipt end element, both at index 0.
    base[kDi] = std::to_string(values.Integer(code_dat, 0, "DI", document.di()));
    base[kReceipt] = std::to_string(values.Integer(code_e, 0, "NO", receipt.e().no()));
    // Falls back to the raw TS text when it does not convert to ISO form, so the column is never
    // empty when TS was written.
    base[kTimestamp] = IsoTimestamp(document.ts().text()).value_or(document.ts().text());
    for (const ReceiptLine& line : OrderedLines(receipt)) {
        // The receipt end holds totals, not a printed line, so it gets no row.
        if (line.kind == kind_e) continue;
        Row row = base;
        FillLine(row, receipt, line, values);
        Append(out, row);
    }
}

std::string ExportCsv(rq& model, const ExactNumbers& numbers) {
    CsvExport csv;
    return ExportAll(csv, model, numbers);
}

}  // namespace tavrelo
