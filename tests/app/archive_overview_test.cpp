/*
 * Tests the archive overview widget against a temporary archive of generated documents. The
 * fixture leaves out numbers 100 to 104 and imports a second version of document 300 with one MAC
 * character changed, then shows the overview for the register's fiscal number. Bar sums and the
 * breakdown tables are checked against ExportedTurnover of the same documents. The document list
 * is checked against archive Find, and the findings against the audit's wording. A FailingDatabase
 * wrapper makes the store fail mid-session to check error reporting. Two free tests cover a
 * Z-report on an impossible date and a three-month archive.
 */
#include "app/archive_overview.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QtCharts/QBarSet>
#include <QtCharts/QChartView>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_error.h"
#include "common/cp1251.h"
#include "common/decimal_text.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/xml/parse_response.h"
#include "register/generator.h"
#include "support/exported_turnover.h"
#include "support/gui_test_support.h"
#include "support/temp_archive.h"

namespace tavrelo {
namespace {

using testing::EnsureApplication;
using testing::ExportedTurnover;
using testing::FnOf;
using testing::RecordingUi;
using testing::StampOf;
using testing::TempArchive;

// Chart values are qreal; rounding value * 100 to the nearest integer compares them with the
// export's hundredths without float noise, e.g. 12.499999 gives 1250.
std::int64_t Hundredths(qreal value) { return std::llround(value * 100); }

// Formats hundredths through the same HundredthsText the overview's tables and tooltips are
// expected to use, so texts compare exactly.
QString Money(std::int64_t hundredths) {
    return QString::fromStdString(HundredthsText(hundredths));
}

// dd.mm.yyyy of yyyymmdd.
QString DayText(int day) {
    // Splits yyyymmdd by arithmetic: for 20170201, day % 100 is 1, day / 100 % 100 is 2 and day /
    // 10000 is 2017, giving 01.02.2017.
    return QString::asprintf("%02d.%02d.%04d", day % 100, day / 100 % 100, day / 10000);
}

std::int64_t DiOf(const std::string& document) {
    // The + 4 skips the four characters DI=" so `at` points at the first digit; the value runs to
    // the next quote.
    const auto at = document.find("DI=\"") + 4;
    return std::stoll(document.substr(at, document.find('"', at) - at));
}

// Gathers the text of every column of one list row so a test can compare a whole row at once.
QStringList Row(const QTreeWidgetItem& item) {
    QStringList row;
    for (int column = 0; column < item.columnCount(); ++column) row.append(item.text(column));
    return row;
}

// The store of an archive that fails every query once `failing` is set, as a lost connection or
// a damaged file would.
class FailingDatabase final : public archive::Database {
  public:
    // Holds a reference to the caller's flag, so setting it after construction takes effect on the
    // next Prepare; the flag must outlive the wrapper.
    FailingDatabase(std::unique_ptr<archive::Database> inner, const bool& failing)
        : inner_(std::move(inner)), failing_(failing) {}
    archive::Dialect dialect() const override { return inner_->dialect(); }
    std::string Describe() const override { return inner_->Describe(); }
    std::unique_ptr<archive::Statement> Prepare(std::string_view sql) override {
        // Only Prepare looks at the flag, so every query fails while Execute and transactions
        // still pass through; the message text is what the UI message is expected to quote.
        if (failing_)
            throw archive::ArchiveError(archive::ArchiveFailure::kFailed, "disk I/O error");
        return inner_->Prepare(sql);
    }
    void Execute(std::string_view sql) override { inner_->Execute(sql); }
    void Begin(archive::TransactionMode mode) override { inner_->Begin(mode); }
    void Commit() override { inner_->Commit(); }
    void Rollback() noexcept override { inner_->Rollback(); }
    void Adopt() override { inner_->Adopt(); }
    bool ReadOnly() const override { return inner_->ReadOnly(); }

  private:
    std::unique_ptr<archive::Database> inner_;
    const bool& failing_;
};

// Two and a half days of a register (from 01.02.2017 08:00) with the documents 100 to 104
// missing and another version of document 300 kept aside as a conflict.
class ArchiveOverviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Generated documents are numbered from 1 in order, so di is the position plus one;
        // documents 100 to 104 are kept out of the import to leave a gap for the findings.
        for (std::string& document : GenerateDocuments(1200, 5)) {
            const std::size_t di = generated_.size() + 1;
            generated_.push_back(document);
            if (di < 100 || di > 104) kept_.push_back(std::move(document));
        }
        archive_.Import(kept_);
        // generated_[299] is document 300; flipping the low bit of the last character before
        // </MAC> gives a second version the archive keeps aside as a conflict, with again.xml as
        // its source.
        std::string other = generated_[299];
        other[other.rfind("</MAC>") - 1] ^= 1;
        archive_.Import({other}, "again.xml");
        // Every generated document shares the register's fiscal number, so the first one names the
        // register to show.
        fn_ = FnOf(generated_.front());
        // A fixed size and a shown window give the chart and list real geometry, which the mouse
        // tests need to hit items.
        overview_.resize(1100, 750);
        overview_.show();
    }

    void Show(std::optional<archive::Range> period = std::nullopt) {
        // With no period, the overview covers every document of fn_, which the whole-archive
        // expectations below rely on.
        overview_.Show(archive_.get(), fn_, period);
    }

    // The kept documents of the day yyyymmdd.
    std::vector<std::string> OfDay(int day) const {
        std::vector<std::string> out;
        for (const std::string& document : kept_) {
            // StampOf gives yyyymmddhhmmss, so dividing by 1000000 drops the time, e.g.
            // 20170201083000 gives 20170201.
            if (StampOf(document) / 1000000 == day) out.push_back(document);
        }
        return out;
    }

    // Members are built in declaration order, so the application exists before overview_, and ui_
    // and reader_ exist before the overview that is given them.
    QApplication& application_ = EnsureApplication();  // before any widget
    RecordingUi ui_;
    XmlResponseReader reader_;
    ArchiveOverview overview_{ui_, reader_};
    std::vector<std::string> generated_;
    std::vector<std::string> kept_;
    TempArchive archive_{"overview"};
    std::string fn_;
};

TEST_F(ArchiveOverviewTest, TheBarsAreTheDaysOfTheZReportsAsTheExportGivesThem) {
    Show();
    const ExportedTurnover exported(kept_);
    // One bar per day the export counts, in the order exported.days iterates, with both sets
    // holding the same number of bars.
    ASSERT_EQ(overview_.SalesSet->count(), static_cast<int>(exported.days.size()));
    ASSERT_EQ(overview_.ReturnsSet->count(), static_cast<int>(exported.days.size()));
    int bar = 0;
    for (const auto& [day, sums] : exported.days) {
        EXPECT_EQ(overview_.Bars()[bar].date, day);
        EXPECT_EQ(Hundredths(overview_.SalesSet->at(bar)), sums.sales) << day;
        EXPECT_EQ(Hundredths(overview_.ReturnsSet->at(bar)), sums.returns) << day;
        ++bar;
    }
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(ArchiveOverviewTest, HoveringOverABarShowsItsExactFigures) {
    Show();
    const ExportedTurnover exported(kept_);
    const auto& [day, sums] = *std::next(exported.days.begin());
    // Emitting hovered(true, 1) on the returns set puts the figures of bar 1, the second day, in
    // the view's tooltip; hovered(false) must clear it again.
    emit overview_.ReturnsSet->hovered(true, 1);
    const QString tip = overview_.ChartView->toolTip();
    EXPECT_TRUE(tip.startsWith(DayText(day) + "\n")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(testing::U("Продажи: ") + Money(sums.sales) + "\n"))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(testing::U("Возвраты: ") + Money(sums.returns) + "\n"))
        << tip.toStdString();
    // The tooltip shown on hover must be the same text BarToolTip gives for that bar.
    EXPECT_EQ(tip, overview_.BarToolTip(1));
    emit overview_.ReturnsSet->hovered(false, 1);
    EXPECT_TRUE(overview_.ChartView->toolTip().isEmpty());
}

TEST_F(ArchiveOverviewTest, ByMonthTheBarsAddUpTheDays) {
    Show();
    const ExportedTurnover exported(kept_);
    // Switching the scale regroups the bars; every document falls in February 2017, so a single
    // bar dated 201702 (yyyymm) holds the whole total.
    overview_.ScaleBox->setCurrentIndex(ArchiveOverview::kByMonth);
    ASSERT_EQ(overview_.SalesSet->count(), 1);
    EXPECT_EQ(overview_.Bars()[0].date, 201702);
    EXPECT_EQ(Hundredths(overview_.SalesSet->at(0)), exported.Total().sales);
    EXPECT_EQ(Hundredths(overview_.ReturnsSet->at(0)), exported.Total().returns);
    EXPECT_TRUE(overview_.BarToolTip(0).startsWith(testing::U("02.2017\n")));
    EXPECT_TRUE(overview_.BarToolTip(0).contains(Money(exported.Total().sales)));
    // A click on the month lists all of its documents.
    emit overview_.SalesSet->clicked(0);
    EXPECT_EQ(overview_.DocumentList->topLevelItemCount(), static_cast<int>(kept_.size()));
    // Going back to days restores one bar per exported day.
    overview_.ScaleBox->setCurrentIndex(ArchiveOverview::kByDay);
    EXPECT_EQ(overview_.SalesSet->count(), static_cast<int>(exported.days.size()));
}

TEST_F(ArchiveOverviewTest, AClickOnADayListsItsDocumentsAsSearchDoes) {
    Show();
    // Bar 1 is the second day; its list must match the kept documents of that day and, row by row,
    // archive Find over that day's 00:00:00 to 23:59:59.
    emit overview_.SalesSet->clicked(1);
    const int day = overview_.Bars()[1].date;
    const std::vector<std::string> documents = OfDay(day);
    ASSERT_EQ(overview_.DocumentList->topLevelItemCount(), static_cast<int>(documents.size()));
    EXPECT_EQ(overview_.DocumentsLabel->text(), testing::U("Документы за ") + DayText(day) + ": " +
                                                    QString::number(documents.size()));
    const auto found =
        archive_.get().Find({.fn = fn_,
                             .timestamp = archive::Range{std::int64_t{day} * 1000000,
                                                         std::int64_t{day} * 1000000 + 235959}});
    ASSERT_EQ(found.size(), documents.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        QTreeWidgetItem& item = *overview_.DocumentList->topLevelItem(static_cast<int>(i));
        // Each row carries its DI as the UserRole data of column 0, and the order of rows must be
        // Find's order.
        EXPECT_EQ(item.data(0, Qt::UserRole).toLongLong(), found[i].di);
        const std::string stamp = std::to_string(StampOf(documents[i]));
        // Column 0 is the stamp rearranged: yyyymmddhhmmss becomes dd.mm.yyyy hh:mm:ss.
        EXPECT_EQ(item.text(0).toStdString(),
                  stamp.substr(6, 2) + "." + stamp.substr(4, 2) + "." + stamp.substr(0, 4) + " " +
                      stamp.substr(8, 2) + ":" + stamp.substr(10, 2) + ":" + stamp.substr(12, 2));
    }
    // A sale, a Z-report: the kind, number and total columns of search.
    bool sale = false, z = false;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const QStringList row = Row(*overview_.DocumentList->topLevelItem(static_cast<int>(i)));
        // Only the first Z-report and the first uncancelled receipt of type 0 are checked; a
        // Z-report shows a dash in the total column.
        if (!z && found[i].kind == archive::DocumentKind::kZReport) {
            z = true;
            EXPECT_EQ(row.mid(1),
                      (QStringList{testing::U("Z-отчет"), QString::number(*found[i].number), "-"}));
        }
        if (!sale && found[i].receipt_type == 0 && !found[i].cancelled) {
            sale = true;
            EXPECT_EQ(row.mid(1), (QStringList{testing::U("Чек"), QString::number(*found[i].number),
                                               Money(*found[i].total)}));
        }
    }
    // Both kinds must occur on that day, or the row checks above checked nothing.
    EXPECT_TRUE(sale && z);
}

TEST_F(ArchiveOverviewTest, ADoubleClickOrEnterOnAListedDocumentAsksToShowIt) {
    Show();
    std::vector<std::pair<std::string, std::int64_t>> shown;
    overview_.OnShowDocument = [&shown](const std::string& fn, std::int64_t di) {
        shown.emplace_back(fn, di);
    };
    emit overview_.SalesSet->clicked(0);
    const std::vector<std::string> documents = OfDay(overview_.Bars()[0].date);
    QTreeWidget& list = *overview_.DocumentList;
    // Rows 3, 5 and 6 of the list are used below.
    ASSERT_GT(list.topLevelItemCount(), 5);
    QTreeWidgetItem* item = list.topLevelItem(3);
    // Scrolling first puts the item inside the viewport, so the centre of its visual rectangle is
    // a point the mouse events can hit.
    list.scrollToItem(item);
    // As the platform delivers a double click: press, release, double click, release.
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    // A single click only selects; nothing may be asked to show yet.
    EXPECT_TRUE(shown.empty());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    // The release after the double click completes the sequence; exactly one request to show
    // follows, carrying the fixture's fiscal number and the row's DI.
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, fn_);
    EXPECT_EQ(shown[0].second, DiOf(documents[3]));
    // Key clicks reach the focused list only while its window is active, so the test waits for
    // activation before sending keys.
    overview_.activateWindow();
    list.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&overview_));
    list.setCurrentItem(list.topLevelItem(5));
    // Both Return and the keypad Enter show the current item, so after rows 5 and 6 the requests
    // number three.
    QTest::keyClick(&list, Qt::Key_Return);
    list.setCurrentItem(list.topLevelItem(6));
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].second, DiOf(documents[5]));
    EXPECT_EQ(shown[2].second, DiOf(documents[6]));
}

TEST_F(ArchiveOverviewTest, TheFindingsShowTheGapAndTheConflict) {
    Show();
    const QStringList lines = overview_.FindingLines();
    // The gap of documents 100 to 104 is reported as a warning at document 105, the first one
    // after it.
    EXPECT_TRUE(lines.contains(
        testing::U("Предупреждение: документ 105: Пропущены документы с № 100 по № 104")))
        << lines.join('\n').toStdString();
    // Where the gap comes from, and the version kept aside, as the audit of the archive says.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(testing::U(
            "Сведения: документ 105: Регистратор не выдал документы с № 100 по № 104: "
            "соседние документы пришли в одном поступлении (импорт файла generated.xml"));
    })) << lines.join('\n').toStdString();
    // The conflict finding is at document 300 and must name again.xml, the source of the version
    // kept aside.
    const auto conflict = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(testing::U("Предупреждение: документ 300: Конфликт: "));
    });
    ASSERT_NE(conflict, lines.end()) << lines.join('\n').toStdString();
    EXPECT_TRUE(conflict->contains(testing::U("again.xml"))) << conflict->toStdString();
    // The tape's notes (cancelled receipts, the shift cut by the tape's start) stay out of it.
    EXPECT_FALSE(lines.join('\n').contains(testing::U("аннулирован")))
        << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.join('\n').contains(testing::U("не сверен")))
        << lines.join('\n').toStdString();

    // A period that ends before the gap has neither.
    Show(archive::Range{0, StampOf(generated_[98])});
    EXPECT_EQ(overview_.FindingLines(),
              QStringList{testing::U("Проверено документов: 99. Предупреждений нет.")});
}

TEST_F(ArchiveOverviewTest, TheBreakdownsByPaymentFormAndTaxGroup) {
    Show();
    const ExportedTurnover exported(kept_);
    const QTableWidget& forms = *overview_.PaymentTable;
    // One row per payment form, in the order exported.forms iterates, plus a final total row.
    ASSERT_EQ(forms.rowCount(), static_cast<int>(exported.forms.size()) + 1);
    int row = 0;
    for (const auto& [form, sums] : exported.forms) {
        EXPECT_EQ(forms.item(row, 1)->text(), Money(sums.sales)) << form;
        EXPECT_EQ(forms.item(row, 2)->text(), Money(sums.returns)) << form;
        ++row;
    }
    EXPECT_EQ(forms.item(row, 0)->text(), testing::U("Всего"));
    EXPECT_EQ(forms.item(row, 1)->text(), Money(exported.Total().sales));
    EXPECT_EQ(forms.item(row, 2)->text(), Money(exported.Total().returns));

    const QTableWidget& groups = *overview_.GroupTable;
    // The group table has exactly one row per tax group, with no total row.
    ASSERT_EQ(groups.rowCount(), static_cast<int>(exported.groups.size()));
    row = 0;
    for (const auto& [group, sums] : exported.groups) {
        // The name column only has to begin with the group key; more text may follow it.
        EXPECT_TRUE(groups.item(row, 0)->text().startsWith(QString::fromStdString(group)));
        EXPECT_EQ(groups.item(row, 1)->text(), Money(sums.turnover.sales)) << group;
        EXPECT_EQ(groups.item(row, 2)->text(), Money(sums.turnover.returns)) << group;
        EXPECT_EQ(groups.item(row, 3)->text(), Money(sums.tax.sales)) << group;
        EXPECT_EQ(groups.item(row, 4)->text(), Money(sums.tax.returns)) << group;
        EXPECT_EQ(groups.item(row, 5)->text(), Money(sums.levy.sales)) << group;
        ++row;
    }
}

TEST_F(ArchiveOverviewTest, AnArchiveThatFailsIsReportedAndLeavesTheTabEmpty) {
    bool failing = false;
    // Opens the fixture archive's file read-only inside FailingDatabase, so the first Show loads
    // normally and the flag can make later reads fail.
    archive::Archive broken(
        std::make_unique<FailingDatabase>(
            archive::OpenSqliteDatabase(archive_.get().Describe(), {.write = false}), failing),
        archive::OpenMode::kRead);
    overview_.Show(broken, fn_, std::nullopt);
    ASSERT_GT(overview_.SalesSet->count(), 0);
    failing = true;
    // A click once the archive fails.
    emit overview_.SalesSet->clicked(0);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Не удалось прочитать архив: disk I/O error");
    // A second Show while failing tells the same message again and leaves the chart, payment
    // table, findings and summary empty.
    overview_.Show(broken, fn_, std::nullopt);
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[1], ui_.messages[0]);
    EXPECT_EQ(overview_.SalesSet->count(), 0);
    EXPECT_EQ(overview_.PaymentTable->rowCount(), 0);
    EXPECT_TRUE(overview_.FindingLines().isEmpty());
    EXPECT_TRUE(overview_.SummaryLabel->text().isEmpty());
    emit overview_.SalesSet->clicked(0);  // nothing to click on, nothing asked
    EXPECT_EQ(ui_.messages.size(), 2u);
}

TEST_F(ArchiveOverviewTest, ClearLetsTheArchiveGo) {
    Show();
    emit overview_.SalesSet->clicked(0);
    overview_.Clear();
    // Clear empties the bars, the document list and the findings.
    EXPECT_EQ(overview_.SalesSet->count(), 0);
    EXPECT_EQ(overview_.DocumentList->topLevelItemCount(), 0);
    EXPECT_TRUE(overview_.FindingLines().isEmpty());
    // With the archive let go, a click on a bar lists nothing.
    emit overview_.SalesSet->clicked(0);
    EXPECT_EQ(overview_.DocumentList->topLevelItemCount(), 0);
}

TEST(ArchiveOverviewUndated, AZReportWithoutARealDayCountsInTheTotalsAndIsNamed) {
    EnsureApplication();
    // Builds a minimal Z-report of register 77 whose DI and number are both `di`, with one M
    // element of the given sales, zero returns, a stamp and a MAC.
    const auto z = [](int di, const std::string& stamp, const std::string& sales) {
        const std::string n = std::to_string(di);
        return "<DAT DI=\"" + n + "\" FN=\"77\"><Z NO=\"" + n + "\"><M NM=\"A\" SMI=\"" + sales +
               "\" SMO=\"0\" T=\"0\"/></Z><TS>" + stamp + "</TS></DAT><MAC DI=\"" + n + "\" NT=\"" +
               n + "\">AAAA</MAC>";
    };
    TempArchive archive("undated");
    // 20170231 is no calendar day: document 2 counts in the totals (1000 + 250 = 1250 hundredths,
    // shown as 12.50) but gets no bar, so the one bar holds 1000.
    archive.Import({z(1, "20170228200000", "1000"), z(2, "20170231200000", "250")});
    RecordingUi ui;
    XmlResponseReader reader;
    ArchiveOverview overview(ui, reader);
    overview.Show(archive.get(), "77", std::nullopt);
    ASSERT_EQ(overview.SalesSet->count(), 1);
    EXPECT_EQ(Hundredths(overview.SalesSet->at(0)), 1000);
    EXPECT_EQ(overview.PaymentTable->item(1, 1)->text(), "12.50");  // the "Всего" row
    EXPECT_TRUE(overview.FindingLines().contains(
        testing::U("Z-отчет без даты: документ 2 учтен в итогах, но не на графике")))
        << overview.FindingLines().join('\n').toStdString();
}

// The chart's sums against the export and the audit, for a generated archive of three months.
TEST(ArchiveOverviewMonths, TheChartOfThreeMonthsAddsUpAsTheExportAndTheAuditDo) {
    EnsureApplication();
    const std::vector<std::string> documents = GenerateDocuments(testing::kMonthsOfDocuments, 16);
    TempArchive archive("months");
    archive.Import(documents);
    RecordingUi ui;
    XmlResponseReader reader;
    ArchiveOverview overview(ui, reader);
    overview.Show(archive.get(), FnOf(documents.front()), std::nullopt);
    const ExportedTurnover exported(documents);

    // Days must match the export before the month sums, which are built from them, can be trusted.
    ASSERT_EQ(overview.SalesSet->count(), static_cast<int>(exported.days.size()));
    int bar = 0;
    // Month sums are added up from the day sums, keyed yyyymm as day / 100, e.g. 20170215 goes to
    // 201702.
    std::map<int, overview::SalesAndReturns> months;
    for (const auto& [day, sums] : exported.days) {
        EXPECT_EQ(Hundredths(overview.SalesSet->at(bar)), sums.sales) << day;
        EXPECT_EQ(Hundredths(overview.ReturnsSet->at(bar)), sums.returns) << day;
        months[day / 100].sales += sums.sales;
        months[day / 100].returns += sums.returns;
        ++bar;
    }
    overview.ScaleBox->setCurrentIndex(ArchiveOverview::kByMonth);
    // Three months of documents give exactly three month bars, in the order the map iterates.
    ASSERT_EQ(overview.SalesSet->count(), 3);
    bar = 0;
    for (const auto& [month, sums] : months) {
        EXPECT_EQ(overview.Bars()[bar].date, month);
        EXPECT_EQ(Hundredths(overview.SalesSet->at(bar)), sums.sales) << month;
        EXPECT_EQ(Hundredths(overview.ReturnsSet->at(bar)), sums.returns) << month;
        ++bar;
    }
    // The total row is the last row of the payment table, after one row per payment form.
    const int total_row = overview.PaymentTable->rowCount() - 1;
    EXPECT_EQ(overview.PaymentTable->item(total_row, 1)->text(), Money(exported.Total().sales));
    // Every Z-report agrees with the receipts of its shift as the audit adds them.
    EXPECT_EQ(overview.FindingLines(),
              QStringList{testing::U("Проверено документов: 36000. Предупреждений нет.")});
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace tavrelo
