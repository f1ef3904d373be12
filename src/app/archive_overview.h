#pragma once

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "overview/archived_period.h"
#include "overview/turnover.h"
#include "platform/qt/ui_services.h"
#include "tape/response_reader.h"

class QBarSet;
class QBarCategoryAxis;
class QChartView;
class QValueAxis;

namespace tavrelo {

// The archive window's "Обзор" tab: the turnover of one register over a period as its archived
// Z-reports state it, in a bar chart of sales and returns per day (or per month) with the exact
// figures of a bar on hovering, its breakdown by payment form and by tax group, the documents of
// the day (or month) clicked, and the findings of the period: the audit's warnings (gaps,
// Z-reports that do not match their shift or themselves, receipts that do not add up), where each
// gap comes from and the conflicts kept aside, worded as `tavrelo-cli audit --archive` words them.
class ArchiveOverview : public QWidget {
  public:
    // `reader` reads the stored XML (the libxml2 one of platform/xml); it must outlive the tab.
    ArchiveOverview(UiServices& ui, const ResponseReader& reader, QWidget* parent = nullptr);
    ~ArchiveOverview() override;

    // Reads the register `fn_cp1251`'s documents of `period` (TS yyyymmddhhmmss, both ends
    // count; all of them without one) from `archive` and shows them. A click on a bar later asks
    // `archive` for that day's documents, so it must stay open until the next Show or Clear. A
    // failure to read is shown in a message box and leaves the tab empty.
    void Show(archive::Archive& archive, const std::string& fn_cp1251,
              std::optional<archive::Range> period);
    // Empties the tab and lets the archive go (before the archive window closes it).
    void Clear();

    // Called on a double click (or Enter) on a listed document: its register and DI.
    std::function<void(const std::string& fn, std::int64_t di)> OnShowDocument;

    QLabel* SummaryLabel;       // register, period, the totals
    QComboBox* ScaleBox;        // "По дням", "По месяцам"
    QChartView* ChartView;      // bars of SalesSet and ReturnsSet, in currency units
    QBarSet* SalesSet;          // "Продажи"
    QBarSet* ReturnsSet;        // "Возвраты"
    QListWidget* FindingsList;  // below the chart
    QTableWidget* PaymentTable;  // "Формы оплаты": name, sales, returns; a "Всего" row
    QTableWidget* GroupTable;   // "Налоговые группы"
    QLabel* DocumentsLabel;     // which day the list holds
    QTreeWidget* DocumentList;  // time, kind, number, total; the DI in Qt::UserRole

    enum Scale { kByDay = 0, kByMonth = 1 };

    // What was read by the last Show.
    const overview::PeriodOverview& Figures() const { return figures_; }
    // The bars shown, days or months, in chart order.
    const std::vector<overview::DateTurnover>& Bars() const { return bars_; }
    // The text shown on hovering over bar `index`: its day or month and its exact figures.
    QString BarToolTip(int index) const;
    // What a click on bar `index` does: lists that day's (month's) documents of the period.
    void ShowBarDocuments(int index);
    QStringList FindingLines() const;

  private:
    void ShowBars();
    void ShowBreakdowns();
    void ShowFindings();
    void Hovered(bool over, int index);
    void ShowListedDocument(QTreeWidgetItem* item);
    void Handle(const std::function<void()>& handler);

    UiServices& ui_;
    const ResponseReader& reader_;
    archive::Archive* archive_ = nullptr;
    std::string fn_;
    std::optional<archive::Range> period_;
    overview::PeriodOverview figures_;
    std::vector<overview::DateTurnover> bars_;
    QBarCategoryAxis* days_axis_;
    QValueAxis* amount_axis_;
};

}  // namespace tavrelo
