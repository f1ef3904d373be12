#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "audit/audit_rules.h"
#include "audit/finding.h"
#include "model/document.h"
#include "model/document_numbers.h"
#include "model/exact_numbers.h"

namespace tavrelo {

// Checks the documents of a walked response, one at a time as they come: gaps, repeats and
// disorder of the document numbers, the receipt numbers and the Z-report numbers; per receipt,
// that the items with their discounts and markups add up to the total and that the payments less
// change equal it; cancelled receipts; per Z-report, that its payment-form sales and returns
// equal its tax-group turnover and, when the tape holds the whole shift since the previous
// Z-report, that the shift's receipts add up to the report's figures. Amounts are compared as
// exact integers of hundredths taken from the number texts. Across documents it keeps only the
// numbers and the running sums of the current shift, so a tape of any length can be checked.
class TapeAudit {
  public:
    // The next document on the tape, `index` of `model`, with its exact number texts.
    void Document(rq& model, int index, const DocumentNumbers& numbers);

    // The report, once every document is in.
    AuditReport Finish();

  private:
    std::size_t documents_ = 0;
    audit::Findings findings_;
    audit::Numbering numbering_;
    audit::Shift shift_;
};

// The documents 0 to cur() - 1 of a walked response, checked as TapeAudit checks them.
AuditReport AuditTape(rq& model, const ExactNumbers& numbers);

// The report as text lines (CP1251): one per finding, then a summary line.
std::vector<std::string> AuditReportLines(const AuditReport& report);

}  // namespace tavrelo
