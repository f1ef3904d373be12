#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audit/audit_facts.h"
#include "audit/finding.h"

namespace tavrelo::audit {

// The text of a finding: CP1251 pieces and integers, concatenated.
struct Piece {
    Piece(std::string_view piece) : text(piece) {}
    Piece(const std::string& piece) : text(piece) {}
    Piece(const char* piece) : text(piece) {}
    Piece(std::int64_t number) : text(std::to_string(number)) {}
    Piece(int number) : text(std::to_string(number)) {}
    std::string text;
};
std::string Cat(std::initializer_list<Piece> pieces);

// When a rule finds something. A report lists the findings by the position of their document on
// the tape, and those of one document in this order.
enum class Stage { kReading = 0, kNumbering = 1, kDocument = 2 };

// The findings of an audit as the rules make them, in any order of positions.
class Findings {
  public:
    void Warn(std::size_t at, std::int64_t di, Stage stage, std::string text) {
        Add(at, stage, {FindingSeverity::kWarning, di, std::move(text)});
    }
    void Note(std::size_t at, std::int64_t di, Stage stage, std::string text) {
        Add(at, stage, {FindingSeverity::kNote, di, std::move(text)});
    }

    // By position, then by stage, each in the order found.
    std::vector<Finding> Ordered();

  private:
    struct Entry {
        std::size_t at;
        Stage stage;
        Finding finding;
    };
    void Add(std::size_t at, Stage stage, Finding finding) {
        entries_.push_back({at, stage, std::move(finding)});
    }

    std::vector<Entry> entries_;
};

// Amounts whose text is no whole number of hundredths.
void CheckExactAmounts(std::size_t at, const DocumentFacts& facts, Findings& findings);

// Gaps, repeats and disorder of the document, receipt and Z-report numbers, over the whole tape.
class Numbering {
  public:
    void Add(std::size_t at, const DocumentFacts& facts);
    void Check(Findings& findings) const;

  private:
    struct SequenceWords {
        std::string_view one_missing;   // "Пропущен чек № "
        std::string_view many_missing;  // "Пропущены чеки с № "
        std::string_view number_of;     // "Номер чека "
    };
    using Numbers = std::vector<std::pair<std::int64_t, std::size_t>>;  // number, position

    void CheckSequence(const Numbers& numbers, const SequenceWords& words,
                       Findings& findings) const;

    Numbers documents_;  // one per position: its DI
    Numbers receipts_;
    Numbers reports_;
};

// A receipt's lines against its total, and its payments less change against it.
void CheckReceipt(std::size_t at, std::int64_t di, const ReceiptFacts& receipt, Findings& findings);

// A Z-report's sales and returns by payment form against its tax-group turnover.
void CheckZ(std::size_t at, std::int64_t di, const ZFacts& report, Findings& findings);

// A shift: the receipts since the last Z-report, added up as they come, and compared with the
// Z-report that closes it when the tape holds the whole shift (every DI in a row since the
// previous Z-report, or since DI 1 for the first Z-report 1).
class Shift {
  public:
    void Receipt(std::size_t at, std::int64_t di, const ReceiptFacts& receipt);
    // Compares, or notes that the shift is not all on the tape; the next shift begins.
    void Close(std::size_t at, std::int64_t di, const ZFacts& report, Findings& findings);

  private:
    void Follow(std::size_t at, std::int64_t di);

    std::int64_t first_di_ = 0;              // of the tape
    std::int64_t last_di_ = 0;               // of the document before
    bool in_a_row_ = true;                   // every DI of the shift so far follows the one before
    std::optional<std::int64_t> opened_by_;  // the number of the Z-report before the shift

    std::int64_t sale_receipts_ = 0, return_receipts_ = 0, cash_in_ = 0, cash_out_ = 0;
    std::int64_t sales_total_ = 0, returns_total_ = 0;
    bool unattributed_ = false;
    std::map<std::int64_t, ZPayment> payments_;
    std::map<std::string, ZGroup> groups_;
};

}  // namespace tavrelo::audit
