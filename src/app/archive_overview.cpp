/*
 * Shows one register's figures for a period or for the whole archive. Show reads them once through
 * ReadArchivedPeriod into figures_, then fills the summary line, the bar chart, the payment-form
 * and tax-group tables and the findings list. archive_, fn_ and period_ are set only after a read
 * succeeds and are reset by Clear, which leaves the tab empty. bars_ holds the bars as drawn, so
 * chart hovers and clicks index into it. A change of scale rebuilds only the bars from figures_,
 * and a click on a bar queries the archive for that day or month. A double click or Enter on a
 * listed document passes fn_ and its di to OnShowDocument.
 */
#include "app/archive_overview.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCursor>
#include <QHeaderView>
#include <QSplitter>
#include <QToolTip>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <utility>

#include "app/archive_store.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "archive/archive_error.h"
#include "archive/document_listing.h"
#include "audit/archive_audit.h"
#include "audit/tape_audit.h"
#include "common/decimal_text.h"
#include "common/errors.h"
#include "platform/qt/qt_text.h"
#include "render/tax_letter.h"

namespace tavrelo {
namespace {

// Formats with HundredthsText from the integer amount, so no floating point touches the text.
QString Money(std::int64_t hundredths) {
    return QString::fromStdString(HundredthsText(hundredths));
}

// Pads to two digits: 7 gives "07".
QString Two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// 01.02.2017 for a day, 02.2017 for a month.
QString DateText(int date, bool month) {
    // A day is yyyymmdd and a month yyyymm: 20170201 gives "01.02.2017", and 201702 gives
    // "02.2017".
    if (month) return Two(date % 100) + "." + QString::number(date / 100);
    return Two(date % 100) + "." + Two(date / 100 % 100) + "." + QString::number(date / 10000);
}

// The label under a bar: 01.02 within one year, else as the request window writes a date
// (01.02.17); 02.2017 for a month.
QString BarLabel(int date, bool month, bool one_year) {
    // For months the date is yyyymm, so the day-based arithmetic below would not fit it.
    if (month) return DateText(date, true);
    const QString day = Two(date % 100) + "." + Two(date / 100 % 100);
    // 20170201 gives "01.02" when one_year is set, else "01.02.17".
    return one_year ? day : day + "." + Two(date / 10000 % 100);
}

// Builds a read-only table that selects whole rows, with columns sized to their contents.
QTableWidget* MakeTable(const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(false);
    // As large as its rows and columns, so that the breakdowns need no scrolling of their own.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return table;
}

// Numbers are right-aligned so that their digits line up.
QTableWidgetItem* Cell(const QString& text, bool number) {
    auto* item = new QTableWidgetItem(text);
    if (number) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QLabel* Heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(Ui(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A group that TaxGroupLetter knows shows as "group (letter)"; any other shows as the bare group.
QString GroupName(const std::string& group) {
    const auto letter = TaxGroupLetter(group);
    return ToQString(letter ? group + " (" + *letter + ")" : group);
}

// The wait cursor while the archive is read.
class WaitCursor {
  public:
    // Restoring in the destructor puts the cursor back even when the read throws; copying is
    // deleted so that one override is never restored twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Ends with Clear, so a new tab shows empty figures and ignores bar clicks until Show succeeds.
ArchiveOverview::ArchiveOverview(UiServices& ui, const ResponseReader& reader, QWidget* parent)
    : QWidget(parent), ui_(ui), reader_(reader) {
    SummaryLabel = new QLabel(this);
    SummaryLabel->setWordWrap(true);
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ScaleBox = new QComboBox(this);
    ScaleBox->addItems({Ui("По дням"), Ui("По месяцам")});
    auto* top = new QHBoxLayout;
    top->addWidget(SummaryLabel, 1);
    top->addWidget(ScaleBox);

    SalesSet = new QBarSet(Ui("Продажи"));
    SalesSet->setColor(QColor(0x2e, 0x7d, 0x32));
    ReturnsSet = new QBarSet(Ui("Возвраты"));
    ReturnsSet->setColor(QColor(0xc6, 0x28, 0x28));
    auto* series = new QBarSeries;
    series->append(SalesSet);
    series->append(ReturnsSet);
    auto* chart = new QChart;
    chart->addSeries(series);
    // The same picture at once, for the operator and for the screenshots.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    days_axis_ = new QBarCategoryAxis;
    // Qt elides a turned label to "..." long before it runs out of room.
    days_axis_->setTruncateLabels(false);
    chart->addAxis(days_axis_, Qt::AlignBottom);
    series->attachAxis(days_axis_);
    amount_axis_ = new QValueAxis;
    // Axis labels in whole units, without decimals.
    amount_axis_->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(amount_axis_, Qt::AlignLeft);
    series->attachAxis(amount_axis_);
    ChartView = new QChartView(chart);
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(360, 240);

    // Above: the chart, and beside it the two breakdowns. Below: the findings, and the documents
    // of the bar clicked.
    auto* breakdowns = new QWidget;
    auto* breakdowns_layout = new QVBoxLayout(breakdowns);
    breakdowns_layout->setContentsMargins(0, 0, 0, 0);
    PaymentTable = MakeTable({Ui("Форма оплаты"), Ui("Продажи"), Ui("Возвраты")}, breakdowns);
    GroupTable =
        MakeTable({Ui("Группа"), Ui("Продажи"), Ui("Возвраты"), Ui("Налог\nс продаж"),
                   Ui("Налог\nс возвратов"), Ui("Сбор\nс продаж"), Ui("Сбор\nс возвратов")},
                  breakdowns);
    breakdowns_layout->addWidget(Heading("Формы оплаты", breakdowns));
    breakdowns_layout->addWidget(PaymentTable);
    breakdowns_layout->addWidget(Heading("Налоговые группы", breakdowns));
    breakdowns_layout->addWidget(GroupTable);
    breakdowns_layout->addStretch(1);
    // Never narrower than its tables: a figure cut off would read as another.
    breakdowns->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* upper = new QSplitter(Qt::Horizontal);
    upper->addWidget(ChartView);
    upper->addWidget(breakdowns);
    upper->setStretchFactor(0, 1);
    upper->setStretchFactor(1, 0);

    auto* findings = new QWidget;
    auto* findings_layout = new QVBoxLayout(findings);
    findings_layout->setContentsMargins(0, 0, 0, 0);
    FindingsList = new QListWidget(findings);
    FindingsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FindingsList->setWordWrap(true);
    findings_layout->addWidget(Heading("Проверка за период", findings));
    findings_layout->addWidget(FindingsList);
    auto* documents = new QWidget;
    auto* documents_layout = new QVBoxLayout(documents);
    documents_layout->setContentsMargins(0, 0, 0, 0);
    DocumentsLabel = Heading("Документы", documents);
    DocumentList = new QTreeWidget(documents);
    DocumentList->setHeaderLabels({Ui("Время"), Ui("Вид"), Ui("Номер"), Ui("Сумма")});
    DocumentList->setRootIsDecorated(false);
    DocumentList->setUniformRowHeights(true);
    DocumentList->setAllColumnsShowFocus(true);
    DocumentList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    documents_layout->addWidget(DocumentsLabel);
    documents_layout->addWidget(DocumentList);
    auto* lower = new QSplitter(Qt::Horizontal);
    lower->addWidget(findings);
    lower->addWidget(documents);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(upper);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // Changing the scale redraws only the bars from figures_ already read; the archive is not read
    // again.
    connect(ScaleBox, &QComboBox::currentIndexChanged, this,
            [this] { Handle([this] { ShowBars(); }); });
    for (QBarSet* set : {SalesSet, ReturnsSet}) {
        // Hovering only sets a tooltip, so it is not wrapped in Handle.
        connect(set, &QBarSet::hovered, this,
                [this](bool over, int index) { Hovered(over, index); });
        connect(set, &QBarSet::clicked, this,
                [this](int index) { Handle([this, index] { ShowBarDocuments(index); }); });
    }
    connect(DocumentList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { Handle([this, item] { ShowListedDocument(item); }); });
    // Return or Enter opens the current document just as a double click does; WidgetShortcut
    // limits this to the list.
    auto* show = new QAction(DocumentList);
    show->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    show->setShortcutContext(Qt::WidgetShortcut);
    DocumentList->addAction(show);
    connect(show, &QAction::triggered, this,
            [this] { Handle([this] { ShowListedDocument(DocumentList->currentItem()); }); });
    Clear();
}

ArchiveOverview::~ArchiveOverview() = default;

// Every user-triggered handler goes through RunHandler with this tab's UI services.
void ArchiveOverview::Handle(const std::function<void()>& handler) { RunHandler(ui_, handler); }

// Drawing bars and tables from the default figures_ empties the chart and the tables; a null
// archive_ makes ShowBarDocuments do nothing.
void ArchiveOverview::Clear() {
    archive_ = nullptr;
    fn_.clear();
    period_.reset();
    figures_ = {};
    bars_.clear();
    SummaryLabel->clear();
    ShowBars();
    ShowBreakdowns();
    FindingsList->clear();
    DocumentList->clear();
    DocumentsLabel->setText(Ui("Документы"));
}

void ArchiveOverview::Show(archive::Archive& archive, const std::string& fn_cp1251,
                           std::optional<archive::Range> period) {
    // Clearing first means a failed read leaves the tab empty rather than holding the previous
    // register's figures.
    Clear();
    try {
        // The cursor's scope ends with the try block, so it is restored before any message is
        // shown.
        const WaitCursor wait;
        figures_ = overview::ReadArchivedPeriod(archive, reader_, fn_cp1251, period);
    } catch (const Error& error) {
        // Also a stored text that the walk refuses: the archive took it whole once, so this is
        // damage.
        ui_.ShowMessage(ArchiveReadFailureMessage(error));
        Clear();
        return;
    }
    // Set only after a successful read, so a non-null archive_ always matches figures_, fn_ and
    // period_.
    archive_ = &archive;
    fn_ = fn_cp1251;
    period_ = period;
    const overview::Turnover& turnover = figures_.turnover;
    QString when = Ui("весь архив");
    if (period) {
        when = ToQString(archive::ListedTime(period->first)) + QStringLiteral(" - ") +
               ToQString(archive::ListedTime(period->last));
    }
    SummaryLabel->setText(Ui("ФН ") + ToQString(fn_) + QStringLiteral(", ") + when +
                          Ui(". Z-отчетов: ") + QString::number(turnover.z_reports) +
                          Ui(", продажи ") + Money(turnover.total.sales) + Ui(", возвраты ") +
                          Money(turnover.total.returns));
    ShowBars();
    ShowBreakdowns();
    ShowFindings();
    DocumentsLabel->setText(Ui("Документы: щелкните по столбцу графика"));
}

void ArchiveOverview::ShowBars() {
    // By month, ByMonth adds the days up; bars_ is replaced so that chart indexes match the bars
    // now drawn.
    const bool months = ScaleBox->currentIndex() == kByMonth;
    bars_ = months ? overview::ByMonth(figures_.turnover.days) : figures_.turnover.days;
    QList<qreal> sales;
    QList<qreal> returns;
    QStringList labels;
    // No bars counts as one year; the year test only matters for days, since BarLabel returns
    // early for months.
    const bool one_year = bars_.empty() || bars_.front().date / 10000 == bars_.back().date / 10000;
    qreal top = 0;
    qreal bottom = 0;  // below 0 only for a Z-report that states a negative sum
    for (const overview::DateTurnover& bar : bars_) {
        // Only the drawing goes through a double; every figure shown as text is exact.
        sales.append(static_cast<qreal>(bar.turnover.sales) / 100);
        // A total of 12850 hundredths is drawn as 128.5.
        returns.append(static_cast<qreal>(bar.turnover.returns) / 100);
        top = std::max({top, sales.back(), returns.back()});
        bottom = std::min({bottom, sales.back(), returns.back()});
        labels.append(BarLabel(bar.date, months, one_year));
    }
    // The old values are removed before appending, so the sets hold exactly the current bars.
    SalesSet->remove(0, SalesSet->count());
    ReturnsSet->remove(0, ReturnsSet->count());
    SalesSet->append(sales);
    ReturnsSet->append(returns);
    days_axis_->clear();
    days_axis_->append(labels);
    // More than 12 labels are turned upright so that they do not overlap.
    days_axis_->setLabelsAngle(labels.size() > 12 ? -90 : 0);
    // With no bars or all zeros, top equals bottom at 0 and the range becomes 0 to 1, so the axis
    // never has an empty range.
    amount_axis_->setRange(bottom, top > bottom ? top : bottom + 1);
    amount_axis_->applyNiceNumbers();
}

void ArchiveOverview::ShowBreakdowns() {
    const overview::Turnover& turnover = figures_.turnover;
    // Both tables are rebuilt from scratch on every call.
    PaymentTable->setRowCount(0);
    for (const overview::PaymentFormTurnover& form : turnover.payment_forms) {
        const int row = PaymentTable->rowCount();
        PaymentTable->insertRow(row);
        // A form without a name shows its code, as in "код 3".
        const QString name =
            form.name.empty() ? Ui("код ") + QString::number(form.form) : ToQString(form.name);
        PaymentTable->setItem(row, 0, Cell(name, false));
        PaymentTable->setItem(row, 1, Cell(Money(form.turnover.sales), true));
        PaymentTable->setItem(row, 2, Cell(Money(form.turnover.returns), true));
    }
    // The bold total row appears only when there is at least one form; its figures come from
    // turnover.total, not from adding up the rows.
    if (!turnover.payment_forms.empty()) {
        const int row = PaymentTable->rowCount();
        PaymentTable->insertRow(row);
        PaymentTable->setItem(row, 0, Cell(Ui("Всего"), false));
        PaymentTable->setItem(row, 1, Cell(Money(turnover.total.sales), true));
        PaymentTable->setItem(row, 2, Cell(Money(turnover.total.returns), true));
        for (int column = 0; column < 3; ++column) {
            QFont font = PaymentTable->item(row, column)->font();
            font.setBold(true);
            PaymentTable->item(row, column)->setFont(font);
        }
    }
    GroupTable->setRowCount(0);
    bool levy = false;
    for (const overview::TaxGroupTurnover& group : turnover.tax_groups) {
        const int row = GroupTable->rowCount();
        GroupTable->insertRow(row);
        // In the order of columns 1 to 6 of GroupTable.
        const std::int64_t figures[] = {group.turnover.sales, group.turnover.returns,
                                        group.tax.sales,      group.tax.returns,
                                        group.levy.sales,     group.levy.returns};
        GroupTable->setItem(row, 0, Cell(GroupName(group.group), false));
        for (int k = 0; k < 6; ++k) GroupTable->setItem(row, k + 1, Cell(Money(figures[k]), true));
        levy = levy || group.levy.sales != 0 || group.levy.returns != 0;
    }
    // The levy columns only where a levy was charged: most shops have none.
    GroupTable->setColumnHidden(5, !levy);
    // Column 5 and column 6 are the levy on sales and the levy on returns.
    GroupTable->setColumnHidden(6, !levy);
    // Row heights are fitted after filling so that AdjustToContents sizes each table to its rows.
    PaymentTable->resizeRowsToContents();
    GroupTable->resizeRowsToContents();
}

void ArchiveOverview::ShowFindings() {
    FindingsList->clear();
    // The tape's notes (a cancelled receipt, a shift cut by the period's start) would bury the
    // warnings; the archive's notes say where a gap comes from.
    AuditReport warnings = figures_.audit;
    // Only warnings are kept from the tape audit before the archive's findings are added.
    std::erase_if(warnings.findings, [](const Finding& finding) {
        return finding.severity != FindingSeverity::kWarning;
    });
    for (const std::string& line :
         AuditReportLines(AddArchiveFindings(std::move(warnings), figures_.archive_findings))) {
        FindingsList->addItem(ToQString(line));
    }
    // An undated Z-report has no bar, so it is listed here by its document number.
    for (const std::int64_t di : figures_.turnover.undated) {
        FindingsList->addItem(Ui("Z-отчет без даты: документ ") + QString::number(di) +
                              Ui(" учтен в итогах, но не на графике"));
    }
}

QString ArchiveOverview::BarToolTip(int index) const {
    // An index outside bars_ gives empty text, which Hovered treats as hiding the tooltip.
    if (index < 0 || static_cast<std::size_t>(index) >= bars_.size()) return {};
    const overview::DateTurnover& bar = bars_[static_cast<std::size_t>(index)];
    const bool months = ScaleBox->currentIndex() == kByMonth;
    return DateText(bar.date, months) + QStringLiteral("\n") + Ui("Продажи: ") +
           Money(bar.turnover.sales) + QStringLiteral("\n") + Ui("Возвраты: ") +
           Money(bar.turnover.returns) + QStringLiteral("\n") + Ui("Z-отчетов: ") +
           QString::number(bar.z_reports) + QStringLiteral("\n") + Ui("Чеков продажи: ") +
           QString::number(bar.sale_receipts) + Ui(", возврата: ") +
           QString::number(bar.return_receipts);
}

void ArchiveOverview::Hovered(bool over, int index) {
    // Leaving a bar yields empty text, so the tooltip is hidden.
    const QString text = over ? BarToolTip(index) : QString();
    ChartView->setToolTip(text);
    if (text.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(QCursor::pos(), text, ChartView);
    }
}

void ArchiveOverview::ShowBarDocuments(int index) {
    // Does nothing before a successful Show or for an index outside bars_.
    if (archive_ == nullptr || index < 0 || static_cast<std::size_t>(index) >= bars_.size()) {
        return;
    }
    const int date = bars_[static_cast<std::size_t>(index)].date;
    const bool months = ScaleBox->currentIndex() == kByMonth;
    // The whole day or month, as far as it lies in the period.
    const std::int64_t first_day = months ? std::int64_t{date} * 100 + 1 : date;
    const std::int64_t last_day = months ? std::int64_t{date} * 100 + 31 : date;
    archive::Range span{first_day * 1000000, last_day * 1000000 + 235959};
    // The span is clipped to the period: a period starting at 20170215000000 moves span.first to
    // that stamp.
    if (period_) {
        span.first = std::max(span.first, period_->first);
        span.last = std::min(span.last, period_->last);
    }
    archive::DocumentQuery query;
    query.fn = fn_;
    query.timestamp = span;
    std::vector<archive::ArchivedDocument> found;
    try {
        const WaitCursor wait;
        found = archive_->Find(query);
    } catch (const archive::ArchiveError& error) {
        ui_.ShowMessage(ArchiveReadFailureMessage(error));
        return;
    }
    DocumentList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(found.size()));
    for (const archive::ArchivedDocument& document : found) {
        auto* item = new QTreeWidgetItem(QStringList{
            ToQString(archive::ListedTime(document.timestamp)),
            ToQString(archive::ListedKind(document)), ToQString(archive::ListedNumber(document)),
            ToQString(archive::ListedTotal(document))});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // The di is kept in column 0 so that ShowListedDocument can pass it on.
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(document.di));
        items.append(item);
    }
    // All rows are added in one call instead of one at a time.
    DocumentList->addTopLevelItems(items);
    DocumentsLabel->setText(Ui("Документы за ") + DateText(date, months) + QStringLiteral(": ") +
                            QString::number(found.size()));
}

void ArchiveOverview::ShowListedDocument(QTreeWidgetItem* item) {
    // Needs an item and a callback that has been set; fn_ is the register of the last successful
    // Show.
    if (item == nullptr || !OnShowDocument) return;
    OnShowDocument(fn_, item->data(0, Qt::UserRole).toLongLong());
}

// Returns the text of each findings row, in the order listed.
QStringList ArchiveOverview::FindingLines() const {
    QStringList lines;
    for (int row = 0; row < FindingsList->count(); ++row)
        lines.append(FindingsList->item(row)->text());
    return lines;
}

}  // namespace tavrelo
