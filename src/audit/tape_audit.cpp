/*
 * Runs the tape audit on documents in the order they come: each one is read into facts, checked on
 * its own, added to the numbering and given to the current shift, where a receipt adds to the
 * running sums and anything else closes the shift as a Z-report. Finish runs the numbering checks
 * that need the whole tape and sorts the findings by position and stage. AuditReportLines turns
 * the report into CP1251 lines.
 */
#include "audit/tape_audit.h"

#include <algorithm>

#include "audit/audit_facts.h"
#include "common/cp1251_literal.h"

namespace tavrelo {

int AuditReport::warnings() const {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
        return f.severity == FindingSeverity::kWarning;
    }));
}

void TapeAudit::Document(rq& model, int index, const DocumentNumbers& numbers) {
    // The position is the count of documents seen before this one, so Document must be called in
    // tape order; Ordered later sorts the findings by it.
    const std::size_t at = documents_++;
    const audit::DocumentFacts facts = audit::ReadDocumentFacts(model.dat_at(index), numbers);
    audit::CheckExactAmounts(at, facts, findings_);
    numbering_.Add(at, facts);
    // Every document that is not a receipt is taken as a Z-report.
    if (facts.is_receipt) {
        audit::CheckReceipt(at, facts.di, facts.receipt, findings_);
        shift_.Receipt(at, facts.di, facts.receipt);
    } else {
        audit::CheckZ(at, facts.di, facts.z, findings_);
        shift_.Close(at, facts.di, facts.z, findings_);
    }
}

AuditReport TapeAudit::Finish() {
    // Gaps, repeats and disorder can only be judged once every number is in, so this runs here and
    // not per document.
    numbering_.Check(findings_);
    AuditReport report;
    report.documents = static_cast<int>(documents_);
    report.findings = findings_.Ordered();
    return report;
}

AuditReport AuditTape(rq& model, const ExactNumbers& numbers) {
    TapeAudit audit;
    for (int index = 0; index < model.cur(); ++index) {
        audit.Document(model, index, DocumentNumbers(numbers, index));
    }
    return audit.Finish();
}

std::vector<std::string> AuditReportLines(const AuditReport& report) {
    using audit::Cat;
    std::vector<std::string> lines;
    for (const Finding& finding : report.findings) {
        lines.push_back(Cat(
            {finding.severity == FindingSeverity::kWarning ? "Предупреждение"_cp : "Сведения"_cp,
             ": "_cp, "документ "_cp, finding.document, ": ", finding.text}));
    }
    // The summary gives a count only when it is nonzero; for example, 3 warnings end the line with
    // the count 3 rather than the fixed no-warnings text.
    const int warnings = report.warnings();
    lines.push_back(Cat({"Проверено документов: "_cp, report.documents, ". ",
                         warnings == 0 ? std::string("Предупреждений нет."_cp)
                                       : Cat({"Предупреждений: "_cp, warnings, "."})}));
    return lines;
}

}  // namespace tavrelo
