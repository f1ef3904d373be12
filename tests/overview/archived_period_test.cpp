/*
 * Tests ReadArchivedPeriod on a TempArchive of generated documents. Its turnover must equal
 * ExportedTurnover of the same documents, and its audit must equal the audit of a tape file
 * holding them. A Range keeps only documents whose stamp lies in it, both ends included. The
 * PeriodFindings fixture builds an archive with a gap of DI 100..104, one Z-report with a raised
 * payment and a conflicting second copy of document 300. Its tests check the findings that come
 * out, that batch size changes nothing, and that another register or an empty period gives
 * nothing.
 */
#include "overview/archived_period.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/tape_documents.h"
#include "audit/tape_audit.h"
#include "common/cp1251.h"
#include "platform/xml/parse_response.h"
#include "register/generator.h"
#include "support/exported_turnover.h"
#include "support/temp_archive.h"
#include "tape/load_tape.h"

namespace tavrelo::overview {
namespace {

using testing::ExportedTurnover;
using testing::FnOf;
using testing::IsZReport;
using testing::StampOf;
using testing::TempArchive;

// Asserts the sizes first and then looks each day, payment form and tax group up by key with at(),
// so a key the export lacks ends the test with an exception.
void ExpectSameFigures(const Turnover& turnover, const ExportedTurnover& exported) {
    EXPECT_EQ(turnover.z_reports, exported.z_reports);
    EXPECT_TRUE(turnover.undated.empty());
    ASSERT_EQ(turnover.days.size(), exported.days.size());
    for (const DateTurnover& day : turnover.days) {
        const SalesAndReturns& expected = exported.days.at(day.date);
        EXPECT_EQ(day.turnover.sales, expected.sales) << day.date;
        EXPECT_EQ(day.turnover.returns, expected.returns) << day.date;
    }
    EXPECT_EQ(turnover.total.sales, exported.Total().sales);
    EXPECT_EQ(turnover.total.returns, exported.Total().returns);
    ASSERT_EQ(turnover.payment_forms.size(), exported.forms.size());
    for (const PaymentFormTurnover& form : turnover.payment_forms) {
        EXPECT_EQ(form.turnover.sales, exported.forms.at(form.form).sales);
        EXPECT_EQ(form.turnover.returns, exported.forms.at(form.form).returns);
    }
    ASSERT_EQ(turnover.tax_groups.size(), exported.groups.size());
    for (const TaxGroupTurnover& group : turnover.tax_groups) {
        const TaxGroupTurnover& expected = exported.groups.at(group.group);
        EXPECT_EQ(group.turnover.sales, expected.turnover.sales) << group.group;
        EXPECT_EQ(group.turnover.returns, expected.turnover.returns) << group.group;
        EXPECT_EQ(group.tax.sales, expected.tax.sales) << group.group;
        EXPECT_EQ(group.tax.returns, expected.tax.returns) << group.group;
        EXPECT_EQ(group.levy.sales, expected.levy.sales) << group.group;
        EXPECT_EQ(group.levy.returns, expected.levy.returns) << group.group;
    }
}

// The audit of a tape file holding `documents`, as `tavrelo-cli audit` makes it.
AuditReport FileAudit(const std::vector<std::string>& documents) {
    // The sink counts findings while LoadTapeText reads the documents as one response text, and
    // Finish() returns the report.
    CountingSink<TapeAudit> sink;
    LoadedTape tape;
    LoadTapeText(XmlResponseReader(), archive::ResponseText(documents), false, sink, tape);
    return sink.counter.Finish();
}

// Each finding becomes "document: text", converted from CP1251 to UTF-8 so it compares with the
// UTF-8 literals below.
std::vector<std::string> Texts(const AuditReport& report) {
    std::vector<std::string> lines;
    for (const Finding& finding : report.findings) {
        lines.push_back(std::to_string(finding.document) + ": " + Cp1251ToUtf8(finding.text));
    }
    return lines;
}

TEST(ArchivedPeriod, TheTurnoverOfSeveralMonthsEqualsTheExportAndTheAuditOfTheSameDocuments) {
    const std::vector<std::string> documents = GenerateDocuments(testing::kMonthsOfDocuments, 16);
    TempArchive archive("months");
    archive.Import(documents);
    const std::string fn = FnOf(documents.front());

    const PeriodOverview whole =
        ReadArchivedPeriod(archive.get(), XmlResponseReader(), fn, std::nullopt);
    // The generated documents span at least three months.
    EXPECT_GE(ByMonth(whole.turnover.days).size(), 3u);
    ExpectSameFigures(whole.turnover, ExportedTurnover(documents));
    // Every Z-report agrees with the receipts of its shift, and the archive's audit is the file's.
    const AuditReport file_audit = FileAudit(documents);
    EXPECT_EQ(file_audit.warnings(), 0) << ::testing::PrintToString(Texts(file_audit));
    EXPECT_EQ(whole.audit.documents, testing::kMonthsOfDocuments);
    EXPECT_EQ(Texts(whole.audit), Texts(file_audit));
    EXPECT_TRUE(whole.archive_findings.empty());

    // March alone: its Z-reports, and the documents of March audited as a tape of them.
    const archive::Range march{20170301000000, 20170331235959};
    const PeriodOverview month = ReadArchivedPeriod(archive.get(), XmlResponseReader(), fn, march);
    std::vector<std::string> in_march;
    for (const std::string& document : documents) {
        const std::int64_t stamp = StampOf(document);
        if (stamp >= march.first && stamp <= march.last) in_march.push_back(document);
    }
    ExpectSameFigures(month.turnover, ExportedTurnover(in_march));
    ASSERT_EQ(ByMonth(month.turnover.days).size(), 1u);
    EXPECT_EQ(ByMonth(month.turnover.days)[0].date, 201703);
    // The one-month range must total the same sales as the second month of the whole period.
    EXPECT_EQ(ByMonth(month.turnover.days)[0].turnover.sales,
              ByMonth(whole.turnover.days)[1].turnover.sales);
    EXPECT_EQ(Texts(month.audit), Texts(FileAudit(in_march)));
}

// The amount text of the first M entry of a Z-report, raised by 1.
std::string WithPaymentRaised(std::string document) {
    // Finds the first "<M " and then the SMI=" after it; the + 5 skips those five characters. The
    // digits up to the closing quote are replaced by their value plus one.
    const auto at = document.find("SMI=\"", document.find("<M ")) + 5;
    const auto end = document.find('"', at);
    document.replace(at, end - at, std::to_string(std::stoll(document.substr(at, end - at)) + 1));
    return document;
}

std::string WithAnotherMac(std::string document) {
    // Flips the last character before </MAC> between A and B, so the document keeps its DI but its
    // MAC differs.
    const auto at = document.rfind("</MAC>") - 1;
    document[at] = document[at] == 'A' ? 'B' : 'A';
    return document;
}

class PeriodFindings : public ::testing::Test {
  protected:
    void SetUp() override {
        generated_ = GenerateDocuments(1200, 5);
        std::vector<std::string> kept;
        int z_reports = 0;
        for (std::size_t i = 0; i < generated_.size(); ++i) {
            const int di = static_cast<int>(i) + 1;
            if (di >= 100 && di <= 104) continue;  // never given by the register
            std::string document = generated_[i];
            // The counter only moves for Z-reports, so exactly the second Z-report is altered and
            // its DI is kept for the warning check.
            if (IsZReport(document) && ++z_reports == 2) {
                document = WithPaymentRaised(document);
                altered_z_di_ = di;
            }
            kept.push_back(document);
        }
        ASSERT_NE(altered_z_di_, 0);
        archive_.Import(kept);
        // Importing a different MAC for document 300 (index 299) as "again.xml" must be refused as
        // a conflict.
        ASSERT_EQ(archive_.Import({WithAnotherMac(generated_[299])}, "again.xml"),
                  std::vector{archive::StoreOutcome::kConflict});
        fn_ = FnOf(generated_.front());
    }

    PeriodOverview Read(const std::optional<archive::Range>& period, std::size_t batch = 2000) {
        return ReadArchivedPeriod(archive_.get(), XmlResponseReader(), fn_, period, batch);
    }

    std::vector<std::string> generated_;
    int altered_z_di_ = 0;
    TempArchive archive_{"findings"};
    std::string fn_;
};

TEST_F(PeriodFindings, AGapAConflictAndAZReportThatDoesNotMatchAreFound) {
    const PeriodOverview overview = Read(std::nullopt);
    const std::vector<std::string> texts = Texts(overview.audit);
    const auto has = [&texts](const std::string& text) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t == text; });
    };
    // The audit reports the gap on document 105, the first one after it.
    EXPECT_TRUE(has("105: Пропущены документы с № 100 по № 104"))
        << ::testing::PrintToString(texts);
    const auto z_warning = [&](const std::string& text) {
        // The altered Z-report's warning begins with its DI and its Z number 2.
        return text.starts_with(std::to_string(altered_z_di_) + ": Z-отчёт № 2: ");
    };
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), z_warning))
        << ::testing::PrintToString(texts);
    // Where the gap comes from, and the version kept aside.
    const std::vector<Finding>& archived = overview.archive_findings;
    // The archive adds two findings in document order: a note on where the gap comes from, and a
    // warning naming the file of the conflicting copy.
    ASSERT_EQ(archived.size(), 2u);
    EXPECT_EQ(archived[0].document, 105);
    EXPECT_EQ(archived[0].severity, FindingSeverity::kNote);
    EXPECT_TRUE(
        Cp1251ToUtf8(archived[0].text).starts_with("Регистратор не выдал документы с № 100"))
        << Cp1251ToUtf8(archived[0].text);
    EXPECT_EQ(archived[1].document, 300);
    EXPECT_EQ(archived[1].severity, FindingSeverity::kWarning);
    EXPECT_TRUE(Cp1251ToUtf8(archived[1].text).starts_with("Конфликт: "))
        << Cp1251ToUtf8(archived[1].text);
    EXPECT_NE(archived[1].text.find("again.xml"), std::string::npos);
}

TEST_F(PeriodFindings, ThePeriodKeepsTheFindingsOfItsDocumentsOnly) {
    const std::int64_t conflict_stamp = StampOf(generated_[299]);
    EXPECT_EQ(Read(archive::Range{conflict_stamp, conflict_stamp}).archive_findings.size(), 1u);
    // Up to one stamp before document 300 there are 299 documents minus the 5 never given, and
    // only the gap finding.
    const PeriodOverview before = Read(archive::Range{0, conflict_stamp - 1});
    EXPECT_EQ(before.audit.documents, 299 - 5);
    ASSERT_EQ(before.archive_findings.size(), 1u);  // the gap
    EXPECT_EQ(before.archive_findings[0].document, 105);
    EXPECT_TRUE(Read(archive::Range{conflict_stamp + 1, 99999999999999}).archive_findings.empty());
}

TEST_F(PeriodFindings, BatchesChangeNothing) {
    const PeriodOverview whole = Read(std::nullopt);
    // A batch of 0, 1 or 7 must give the same audit and turnover as the default 2000.
    for (const std::size_t batch : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
        const PeriodOverview batched = Read(std::nullopt, batch);
        EXPECT_EQ(Texts(batched.audit), Texts(whole.audit)) << batch;
        EXPECT_EQ(batched.audit.documents, whole.audit.documents) << batch;
        EXPECT_EQ(batched.turnover.total.sales, whole.turnover.total.sales) << batch;
        EXPECT_EQ(batched.turnover.days.size(), whole.turnover.days.size()) << batch;
    }
}

TEST_F(PeriodFindings, AnotherRegisterOrAnEmptyPeriodHasNothing) {
    // A register number that no document has, and a range before all the generated documents.
    for (const PeriodOverview& empty :
         {ReadArchivedPeriod(archive_.get(), XmlResponseReader(), "0000000000", std::nullopt),
          Read(archive::Range{20000101000000, 20000102000000})}) {
        EXPECT_EQ(empty.audit.documents, 0);
        EXPECT_TRUE(empty.audit.findings.empty());
        EXPECT_EQ(empty.turnover.z_reports, 0);
        EXPECT_TRUE(empty.turnover.days.empty());
        EXPECT_TRUE(empty.archive_findings.empty());
    }
}

}  // namespace
}  // namespace tavrelo::overview
