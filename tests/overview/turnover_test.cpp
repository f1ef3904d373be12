/*
 * Tests ReadTurnover, which reads a tape of fiscal documents through XmlResponseReader and, as the
 * expectations show, sums the Z-reports' payment entries (M) and tax entries (TXS) into a total,
 * rows per day, rows per payment form and rows per tax group. It also tests ByMonth, which folds
 * day rows into month rows. Two tests read the bundled sample tapes. The others build tapes from
 * ZReport strings, which archive::ResponseText joins into one response. Receipts add nothing to
 * the turnover, and a Z-report whose timestamp is not a real date goes into `undated` by its DI
 * instead of into a day.
 */
#include "overview/turnover.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/tape_documents.h"
#include "common/atomic_file.h"
#include "common/cp1251.h"
#include "platform/xml/parse_response.h"

namespace tavrelo::overview {
namespace {

// Folder of the bundled sample tapes, taken from the TAVRELO_DATA_DIR build definition.
const std::filesystem::path kData = TAVRELO_DATA_DIR;

// Builds one Z-report document: `di` is the DAT's DI, the Z number and both MAC counters; `stamp`
// fills TS and `body` sits inside Z. For example, ZReport(7, ...) is why the undated list in the
// date test is expected to be {7}.
std::string ZReport(int di, const std::string& stamp, const std::string& body) {
    const std::string n = std::to_string(di);
    return "<DAT DI=\"" + n + "\" FN=\"1\"><Z NO=\"" + n + "\">" + body + "</Z><TS>" + stamp +
           "</TS></DAT><MAC DI=\"" + n + "\" NT=\"" + n + "\">AAAA</MAC>";
}

// Joins the hand-built documents into one response text and reads it as a whole tape.
Turnover Read(const std::vector<std::string>& documents) {
    return ReadTurnover(XmlResponseReader(), archive::ResponseText(documents));
}

TEST(Turnover, OfTheSampleTapeByDayPaymentFormAndTaxGroup) {
    const Turnover turnover = ReadTurnover(XmlResponseReader(), ReadFile(kData / "tape-8-12.xml"));
    EXPECT_EQ(turnover.z_reports, 3);
    EXPECT_EQ(turnover.total.sales, 2000);
    EXPECT_EQ(turnover.total.returns, 0);
    ASSERT_EQ(turnover.days.size(), 2u);
    // The days are expected in date order, with the earlier day first.
    EXPECT_EQ(turnover.days[0].date, 20140430);
    EXPECT_EQ(turnover.days[0].turnover.sales, 2000);
    EXPECT_EQ(turnover.days[0].z_reports, 2);
    EXPECT_EQ(turnover.days[0].sale_receipts, 2);
    EXPECT_EQ(turnover.days[1].date, 20140505);  // a Z-report without payments is a day of 0
    EXPECT_EQ(turnover.days[1].turnover.sales, 0);
    EXPECT_EQ(turnover.days[1].z_reports, 1);

    // Payment forms are listed by form number, and their names stay in CP1251, hence the
    // conversion. The form sales 1200 + 800 give the total of 2000.
    ASSERT_EQ(turnover.payment_forms.size(), 2u);
    EXPECT_EQ(turnover.payment_forms[0].form, 0);
    EXPECT_EQ(Cp1251ToUtf8(turnover.payment_forms[0].name), "ГРОШІ");
    EXPECT_EQ(turnover.payment_forms[0].turnover.sales, 1200);
    EXPECT_EQ(turnover.payment_forms[1].form, 1);
    EXPECT_EQ(Cp1251ToUtf8(turnover.payment_forms[1].name), "КРЕДИТ");
    EXPECT_EQ(turnover.payment_forms[1].turnover.sales, 800);

    // Tax groups are keyed by their string; only the tax of the third group is checked here.
    ASSERT_EQ(turnover.tax_groups.size(), 3u);
    EXPECT_EQ(turnover.tax_groups[0].group, "1");
    EXPECT_EQ(turnover.tax_groups[0].turnover.sales, 1800);
    EXPECT_EQ(turnover.tax_groups[0].tax.sales, 300);
    EXPECT_EQ(turnover.tax_groups[1].group, "2");
    EXPECT_EQ(turnover.tax_groups[1].turnover.sales, 100);
    EXPECT_EQ(turnover.tax_groups[2].tax.sales, 17);
    EXPECT_TRUE(turnover.undated.empty());
}

// The second sample has returns and levies; tax_groups[2] is group "4", so an index is a position
// in the list, not a group number.
TEST(Turnover, ReturnsLeviesAndSeveralCountersOfTheOtherSample) {
    const Turnover turnover = ReadTurnover(XmlResponseReader(), ReadFile(kData / "tape-20-29.xml"));
    ASSERT_EQ(turnover.days.size(), 2u);
    EXPECT_EQ(turnover.days[0].turnover.sales, 48320);
    EXPECT_EQ(turnover.days[0].turnover.returns, 4320);
    EXPECT_EQ(turnover.days[0].sale_receipts, 4);  // two NC entries
    EXPECT_EQ(turnover.days[0].return_receipts, 1);
    ASSERT_EQ(turnover.tax_groups.size(), 3u);
    EXPECT_EQ(turnover.tax_groups[2].group, "4");
    EXPECT_EQ(turnover.tax_groups[2].levy.sales, 686);
    EXPECT_EQ(turnover.tax_groups[2].levy.returns, 686);
    EXPECT_EQ(turnover.tax_groups[2].tax.returns, 206);
}

// A float holds 24 bits: 16777216.01 would come back as 16777216.00.
TEST(Turnover, AmountsBeyondAFloatStayExact) {
    // Both Z-reports fall on 20170301, so they must merge into one day. 99999999999999 is also
    // beyond 32 bits, so the sum needs 64-bit amounts.
    const Turnover turnover =
        Read({ZReport(1, "20170301200000",
                      R"(<M NM="A" SMI="1677721601" SMO="3" T="0"/>)"
                      R"(<TXS SMI="1677721601" SMO="3" TX="1" TXI="279620267"/>)"),
              ZReport(2, "20170301210000", R"(<M NM="A" SMI="99999999999999" SMO="0" T="0"/>)")});
    EXPECT_EQ(turnover.days.at(0).turnover.sales, 1677721601 + 99999999999999);
    EXPECT_EQ(turnover.days.at(0).turnover.returns, 3);
    EXPECT_EQ(turnover.tax_groups.at(0).turnover.sales, 1677721601);
    EXPECT_EQ(turnover.tax_groups.at(0).tax.sales, 279620267);
}

// Valid stamps include the leap days of 2016 and 2000. 20170229 fails because 2017 is not a leap
// year, and 19000229 fails because 1900 is divisible by 100 but not by 400. The others fail
// because of month 13, day 0, 31 April, 13 or 15 characters, a non-digit or an empty stamp.
TEST(Turnover, TheDayIsTheDateOfTheTimestampWhenItNamesOne) {
    struct Case {
        const char* stamp;
        int day;  // 0: no day
    } cases[] = {
        {"20170301235959", 20170301}, {"20160229120000", 20160229}, {"20000229000000", 20000229},
        {"20170229120000", 0},        {"19000229120000", 0},        {"20171301120000", 0},
        {"20170400120000", 0},        {"20170431120000", 0},        {"2017030112000", 0},
        {"201703011200000", 0},       {"2017030112000x", 0},        {"", 0},
    };
    for (const Case& c : cases) {
        const Turnover turnover =
            Read({ZReport(7, c.stamp, R"(<M NM="A" SMI="100" SMO="0" T="0"/>)")});
        // A stamp that is not a date still counts toward the total.
        EXPECT_EQ(turnover.total.sales, 100) << c.stamp;
        if (c.day != 0) {
            ASSERT_EQ(turnover.days.size(), 1u) << c.stamp;
            EXPECT_EQ(turnover.days[0].date, c.day);
            EXPECT_TRUE(turnover.undated.empty());
        } else {
            // An invalid stamp files the Z-report under its DI (7), not under a day.
            EXPECT_TRUE(turnover.days.empty()) << c.stamp;
            EXPECT_EQ(turnover.undated, std::vector<std::int64_t>{7}) << c.stamp;
        }
    }
}

// The receipt has its own item, payment and end entries of 500, yet the total stays 500 and there
// is one form, because only the Z-report counts.
TEST(Turnover, ReceiptsArePassedOver) {
    const std::string receipt = R"(<DAT DI="1" FN="1"><C T="0"><P N="1" NM="x" SM="500" TX="1"/>)"
                                R"(<M N="2" NM="A" SM="500" T="0"/><E N="3" NO="1" SM="500"/></C>)"
                                R"(<TS>20170301100000</TS></DAT><MAC DI="1" NT="1">AAAA</MAC>)";
    const Turnover turnover =
        Read({receipt, ZReport(2, "20170301200000", R"(<M NM="A" SMI="500" SMO="0" T="0"/>)")});
    EXPECT_EQ(turnover.z_reports, 1);
    EXPECT_EQ(turnover.total.sales, 500);
    EXPECT_EQ(turnover.payment_forms.size(), 1u);
}

TEST(Turnover, ByMonthAddsTheDaysOfEachMonth) {
    // Sale receipts are set to ten times the reports, so the month sum of that counter is checked
    // apart from the report count.
    auto day = [](int date, std::int64_t sales, std::int64_t returns, int reports) {
        DateTurnover d;
        d.date = date;
        d.turnover = {sales, returns};
        d.z_reports = reports;
        d.sale_receipts = reports * 10;
        return d;
    };
    // Four days in three months. January adds 1 + 10 = 11 sales, 2 + 20 = 22 returns, 1 + 2 = 3
    // reports and 10 + 20 = 30 sale receipts, and its date is written yyyymm (20170131 becomes
    // 201701).
    const std::vector<DateTurnover> months =
        ByMonth({day(20161231, 5, 0, 1), day(20170101, 1, 2, 1), day(20170131, 10, 20, 2),
                 day(20170201, 100, 0, 1)});
    ASSERT_EQ(months.size(), 3u);
    EXPECT_EQ(months[0].date, 201612);
    EXPECT_EQ(months[1].date, 201701);
    EXPECT_EQ(months[1].turnover.sales, 11);
    EXPECT_EQ(months[1].turnover.returns, 22);
    EXPECT_EQ(months[1].z_reports, 3);
    EXPECT_EQ(months[1].sale_receipts, 30);
    EXPECT_EQ(months[2].date, 201702);
    // No days give no months.
    EXPECT_TRUE(ByMonth({}).empty());
}

}  // namespace
}  // namespace tavrelo::overview
