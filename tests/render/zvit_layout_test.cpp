// The Z-report layout, on Z-reports built by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/render_documents.h"
#include "support/temp_path.h"
#include "tape_test_support.h"

namespace tavrelo {
namespace {

using test::Concat;
using test::Header;
using test::kSeparator;
using test::Row;

// Fixture that builds Z-reports by hand in model_ and renders only those; the helpers return
// references into model_, so any further fields must be set on them before Render().
class ZvitLayout : public ::testing::Test {
  protected:
    // Adds a document at index, marks it as holding a Z-report and numbers that report's first
    // slot. The number is a float but prints truncated: 52.9 gives "Z-звіт N 52".
    zvit& Report(float no, int index = 0) {
        dat& doc = test::AddDocument(model_, index);
        doc.mark_zvit();
        zvit& report = doc.zvit_at(0);
        report.set_no(no);
        return report;
    }

    // Renders with kSelectZvits and expects a zero result; the lines are converted to UTF-8 so
    // they can be compared with the literals in these tests.
    std::vector<std::string> Render() {
        std::vector<std::string> lines;
        EXPECT_EQ(RenderDocuments(model_, kSelectZvits, lines, log_), 0);
        return test::ToUtf8(lines);
    }

    // Appends a payment row, taking the slot at the current count before the count grows. Amounts
    // are hundredths: smi fills the sale column and smo the return column, so smi 1200 prints
    // 12.00 under Продаж.
    static vid_pay& AddPay(zvit& z, std::string_view nm, float smi, float smo) {
        z.mark_m();
        vid_pay& form = z.m_at(z.m_count());
        z.set_m_count(z.m_count() + 1);
        form.set_nm(test::Cp(nm)), form.set_smi(smi), form.set_smo(smo);
        return form;
    }
    // Appends a cash in/out entry: smi prints under Внесок, smo under Видача and smt as that
    // entry's Готівка в касі, so 5000, 1000 and 4000 give 50.00, 10.00 and 40.00.
    static vid_rotate& AddIo(zvit& z, std::string_view nm, float smi, float smo, float smt) {
        z.mark_io();
        vid_rotate& io = z.io_at(z.io_count());
        z.set_io_count(z.io_count() + 1);
        io.set_nm(test::Cp(nm)), io.set_smi(smi), io.set_smo(smo), io.set_smt(smt);
        return io;
    }
    // Appends a counter entry: ni feeds the sales count and no the returns count.
    static void AddNc(zvit& z, float ni, float no) {
        z.mark_nc();
        count_check& nc = z.nc_at(z.nc_count());
        z.set_nc_count(z.nc_count() + 1);
        nc.set_ni(ni), nc.set_no(no);
    }
    // Appends a tax group: tx "1", "2" and "3" print as letters A, Б and В, and txpr is a percent
    // (20 gives 20.00%). txi and smi are tax and turnover in hundredths, and the fixed ts prints
    // as 30.04.2014 in the rate heading.
    static vid_tax& AddTxs(zvit& z, std::string tx, float txpr, float txi, float smi) {
        z.mark_txs();
        vid_tax& g = z.txs_at(z.txs_count());
        z.set_txs_count(z.txs_count() + 1);
        g.set_tx(std::move(tx)), g.set_ts("20140430"), g.set_txpr(txpr), g.set_txi(txi);
        g.set_smi(smi);
        return g;
    }

    rq model_;
    // Each fixture gets its own log file path for RenderDocuments.
    std::filesystem::path log_ = UniqueTempPath("zvit.log");
};

// The lines that follow each report body in the tests that compare it in full: a date-time row, a
// heading and two separators.
const std::vector<std::string> kClosing = {Row("", {{37, "30.04.2014  14:42"}}, 43),
                                           "         ФІСКАЛЬНИЙ ЧЕК", kSeparator, kSeparator};

TEST_F(ZvitLayout, DailyReportWithPaymentsAndThreeTaxGroups) {
    zvit& z = Report(52);
    AddIo(z, "ГРОШІ", 0, 0, 1200);
    AddPay(z, "ГРОШІ", 1200, 0);
    AddNc(z, 1, 0);
    AddTxs(z, "1", 20, 167, 1000);
    AddTxs(z, "2", 0, 0, 100);
    AddTxs(z, "3", 20, 17, 100);
    // ВСЬОГО sums the payment rows. The three ДОД. rows follow the tax groups in order, each ВІД.
    // row stays 0.00 because no group has return sums, and one ПДВ rate line follows for each
    // group.
    EXPECT_EQ(Render(), Concat({Header(),
                                {"           Z-звіт N 52",
                                 "              ЗАГАЛОМ",
                                 "  ------      Повернення    Продаж",
                                 Row("  ГРОШІ", {{24, "0.00"}, {37, "12.00"}}, 42),
                                 Row("  ВСЬОГО", {{24, "0.00"}, {37, "12.00"}}, 54),
                                 "  ------         Видача     Внесок",
                                 Row("  ГРОШІ", {{24, "0.00"}, {37, "0.00"}}, 42),
                                 Row("  Готівка в касі", {{37, "12.00"}}, 72),
                                 "  ------        Податок       Обіг",
                                 Row("  ДОД. A", {{24, "1.67"}, {37, "10.00"}}, 43),
                                 Row("  ДОД. Б", {{24, "0.00"}, {37, "1.00"}}, 43),
                                 Row("  ДОД. В", {{24, "0.17"}, {37, "1.00"}}, 43),
                                 "  Чеків продажу 1",
                                 Row("  ВІД. A", {{24, "0.00"}, {37, "0.00"}}, 43),
                                 Row("  ВІД. Б", {{24, "0.00"}, {37, "0.00"}}, 43),
                                 Row("  ВІД. В", {{24, "0.00"}, {37, "0.00"}}, 43),
                                 "  Чеків повернення 0",
                                 Row("  Податок     від", {{37, "30.04.2014  "}}, 53),
                                 Row("            ПДВ_A (Вкл) A = ", {{37, "20.00%"}}, 63),
                                 Row("            ПДВ_Б (Вкл) Б = ", {{37, "0.00%"}}, 63),
                                 Row("            ПДВ_В (Вкл) В = ", {{37, "20.00%"}}, 63)},
                                kClosing}));
    // Two of the lines spelled out.
    const auto lines = Render();
    // lines[6] is the ГРОШІ payment row after three header lines, the title, ЗАГАЛОМ and the
    // column heading. Its 7 + 13 characters make 0.00 end at character 24, 8 more spaces make
    // 12.00 end at 37, and 5 spaces pad the row to 42.
    EXPECT_EQ(lines[6], "  ГРОШІ" + std::string(13, ' ') + "0.00" + std::string(8, ' ') + "12.00" +
                            std::string(5, ' '));
    // 12 spaces, a 15-character label and 4 spaces make 20.00% end at character 37; 26 spaces then
    // pad the line to 63.
    EXPECT_EQ(lines[21], "            ПДВ_A (Вкл) A =    20.00%" + std::string(26, ' '));
}

TEST_F(ZvitLayout, OnlyCashInOutAndCounters) {
    zvit& z = Report(54);
    AddIo(z, "ГРОШІ", 0, 0, 0);
    AddNc(z, 0, 0);
    // Without payments, the Повернення/Продаж block and ВСЬОГО are left out. With no tax groups,
    // each tax block prints one bare row of zeros, and the rate heading carries no date.
    EXPECT_EQ(Render(),
              Concat({Header(),
                      {"           Z-звіт N 54", "              ЗАГАЛОМ",
                       "  ------         Видача     Внесок",
                       Row("  ГРОШІ", {{24, "0.00"}, {37, "0.00"}}, 42),
                       Row("  Готівка в касі", {{37, "0.00"}}, 72),
                       "  ------        Податок       Обіг", "                    0.00      0.00",
                       "  Чеків продажу 0", "                    0.00      0.00",
                       "  Чеків повернення 0", "  Податок     від "},
                      kClosing}));
}

// A report with nothing added still prints both counts as 0. Five lines of header, title and
// ЗАГАЛОМ, the five-line tax block, the rate heading and the four closing lines make 15.
TEST_F(ZvitLayout, EmptyReportPrintsZeroCounts) {
    Report(0);
    const auto lines = Render();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[5], "  ------        Податок       Обіг");
    EXPECT_EQ(lines[7], "  Чеків продажу 0");
    EXPECT_EQ(lines[9], "  Чеків повернення 0");
}

TEST_F(ZvitLayout, LeviesShiftTheLetterOfTheirGroup) {
    zvit& z = Report(60);
    vid_tax& fuel = AddTxs(z, "1", 20, 150, 1000);
    // Group 1 gets a levy: dti 50 prints 0.50 under A, with turnover 10.00 less the 1.50 tax, i.e.
    // 8.50, while its VAT moves to Б, and group 2 then also prints as Б. The levy's dto 10 and smo
    // 200 fill ВІД. A with 0.10 and 2.00.
    fuel.set_dti(50), fuel.set_dtpr(5), fuel.set_dto(10), fuel.set_smo(200);
    AddTxs(z, "2", 7, 70, 1000);
    const auto lines = Render();
    ASSERT_EQ(lines.size(), 21u);
    // The 21 lines are the five before the tax heading, these twelve and the four closing lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end() - 4),
              (std::vector<std::string>{
                  "  ------        Податок       Обіг",
                  Row("  ДОД. A", {{24, "0.50"}, {37, "8.50"}}, 43),
                  Row("  ДОД. Б", {{24, "1.50"}, {37, "10.00"}}, 43),
                  Row("  ДОД. Б", {{24, "0.70"}, {37, "10.00"}}, 43),
                  "  Чеків продажу 0",
                  Row("  ВІД. A", {{24, "0.10"}, {37, "2.00"}}, 43),
                  Row("  ВІД. Б", {{24, "0.00"}, {37, "0.00"}}, 43),
                  "  Чеків повернення 0",
                  Row("  Податок     від", {{37, "30.04.2014  "}}, 53),
                  Row("    Акцизний збір (Вк2) A = ", {{37, "5.00%"}}, 63),
                  Row("            ПДВ_Б (Вкл) Б = ", {{37, "20.00%"}}, 63),
                  Row("            ПДВ_Б (Вкл) Б = ", {{37, "7.00%"}}, 63),
              }));
}

TEST_F(ZvitLayout, CountersNumberAndPaymentSumsInSinglePrecision) {
    zvit& z = Report(52.9f);
    // 16777215 hundredths: 167772.16 once rounded to single precision, 167772.15 as computed.
    AddPay(z, "ГРОШІ", 16777215, 0);
    AddPay(z, "КРЕДИТ", 100, 250);
    AddIo(z, "ГРОШІ", 16777215, 0, 16777215);
    AddNc(z, 3, 0);
    AddNc(z, 4, 1);
    const auto lines = Render();
    ASSERT_GE(lines.size(), 16u);
    EXPECT_EQ(lines[3], "           Z-звіт N 52");
    EXPECT_EQ(lines[6], Row("  ГРОШІ", {{24, "0.00"}, {37, "167772.16"}}, 42));
    EXPECT_EQ(lines[7], Row("  КРЕДИТ", {{24, "2.50"}, {37, "1.00"}}, 43));
    // ВСЬОГО adds the rounded 167772.16 and 1.00 to give 167773.16; the returns total 2.50.
    EXPECT_EQ(lines[8], Row("  ВСЬОГО", {{24, "2.50"}, {37, "167773.16"}}, 54));
    EXPECT_EQ(lines[10], Row("  ГРОШІ", {{24, "0.00"}, {37, "167772.15"}}, 42));
    EXPECT_EQ(lines[11], Row("  Готівка в касі", {{37, "167772.15"}}, 72));
    // Counter entries print side by side rather than summed: ni 3 then 4 gives 34, and no 0 then 1
    // gives 01.
    EXPECT_EQ(lines[14], "  Чеків продажу 34");
    EXPECT_EQ(lines[16], "  Чеків повернення 01");
}

TEST_F(ZvitLayout, EachCashInOutEntryHasItsOwnDrawerLine) {
    zvit& z = Report(61);
    AddIo(z, "ГРОШІ", 5000, 1000, 4000);
    AddIo(z, "КАРТКА", 0, 0, 0);
    const auto lines = Render();
    ASSERT_GE(lines.size(), 10u);
    // Each entry is followed by its own Готівка в касі row from its smt, so two entries give four
    // rows.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 10),
              (std::vector<std::string>{"  ------         Видача     Внесок",
                                        Row("  ГРОШІ", {{24, "10.00"}, {37, "50.00"}}, 42),
                                        Row("  Готівка в касі", {{37, "40.00"}}, 72),
                                        Row("  КАРТКА", {{24, "0.00"}, {37, "0.00"}}, 43),
                                        Row("  Готівка в касі", {{37, "0.00"}}, 72)}));
}

TEST_F(ZvitLayout, FirstDocumentGivesTheFiscalNumber) {
    // The fiscal number is taken from the first document for every report, while ZN is each
    // document's own; document 0's ZN is left as added.
    test::AddDocument(model_, 0).set_fn("1111111111");
    model_.dat_at(0).mark_zvit();
    Report(2, 1).set_no(2);
    model_.dat_at(1).set_zn("999");
    const auto lines = Render();
    ASSERT_GE(lines.size(), 18u);
    EXPECT_EQ(lines[2], "     ЗН 402400089  ФН 1111111111");
    // Document 0's report is empty and takes 15 lines, so the second report's third header line is
    // lines[17].
    EXPECT_EQ(lines[17], "     ЗН 999  ФН 1111111111");
}

}  // namespace
}  // namespace tavrelo
