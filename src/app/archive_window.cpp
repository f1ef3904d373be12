/*
 * Builds the archive window: a register list above three tabs that show archived documents as a
 * tape, find them with a quick search, and host an overview widget supplied from outside. The
 * window keeps one archive open for reading in archive_; Refresh reopens it and ReleaseArchive
 * lets it go, first calling OnArchiveClosing. Imports open a separate writable archive and then
 * refresh. Each button and selection reaches its method through Handle or RunHandler, and the
 * callbacks OnSelectionChanged, OnSync, OnEnabledChanged and OnArchivePathChosen pass decisions to
 * the owner. Queries take their register from the list's selection and their numbers or period
 * from the edits, then feed the XML read to the TapeDisplay.
 */
#include "app/archive_window.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>
#include <filesystem>

#include "app/archive_store.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "app/window_geometry.h"
#include "archive/archive_error.h"
#include "archive/archive_target.h"
#include "archive/document_listing.h"
#include "archive/quick_search.h"
#include "archive/tape_documents.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "model/vocabulary.h"
#include "platform/archive/import_response.h"
#include "platform/qt/qt_text.h"
#include "platform/xml/parse_response.h"
#include "retrieval/date_values.h"
#include "retrieval/retrieval_messages.h"
#include "tape/tape_render.h"

namespace tavrelo {
namespace {

// The timestamp of a date and time edit pair, years 20yy, at second `second` of the minute.
std::int64_t Stamp(const ShortDate& date, const time_e& time, int second) {
    // Builds a yyyymmddhhmmss number by shifting each field two digits left; for example, date
    // 15.03.24, time 09:05 and second 59 give 20240315090559.
    return ((((2000LL + date.year) * 100 + date.month) * 100 + date.day) * 100 + time.hour) *
               10000 +
           time.minute * 100 + second;
}

// The masked edits' text with every unfilled position as a blank, as the request window reads
// them.
std::string MaskedText(const QLineEdit& edit) {
    QString text = edit.displayText();
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return ToCp1251(text);
}

// dd.mm.yyyy hh:mm of a timestamp.
std::string MinuteText(std::int64_t stamp) {
    const std::string text = archive::ListedTime(stamp);
    // Only a text of 19 characters is cut to its first 16, which drops ":ss" from dd.mm.yyyy
    // hh:mm:ss; a text of any other length is shown whole.
    return text.size() == 19 ? text.substr(0, 16) : text;
}

// Splits a yyyymmddhhmmss stamp into fields without its seconds: 20240315090559 gives year 2024,
// month 3, day 15, hour 9, minute 5.
LocalDateTime LocalOf(std::int64_t stamp) {
    LocalDateTime local;
    local.year = static_cast<int>(stamp / 10000000000);
    local.month = static_cast<int>(stamp / 100000000 % 100);
    local.day = static_cast<int>(stamp / 1000000 % 100);
    local.hour = static_cast<int>(stamp / 10000 % 100);
    local.minute = static_cast<int>(stamp / 100 % 100);
    return local;
}

// Day, month and the last two digits of the year, in the dd.mm.yy order of the masked date edits:
// 20240315090559 gives the fields 15, 03 and 24.
std::string EditDate(std::int64_t stamp) {
    return TwoDigits(static_cast<int>(stamp / 1000000 % 100)) + "." +
           TwoDigits(static_cast<int>(stamp / 100000000 % 100)) + "." +
           TwoDigits(static_cast<int>(stamp / 10000000000 % 100));
}

// The seconds are dropped, so a period ending at second 59 comes back as its minute, which
// ChosenPeriod again ends at second 59.
std::string EditTime(std::int64_t stamp) {
    return TwoDigits(static_cast<int>(stamp / 10000 % 100)) + ":" +
           TwoDigits(static_cast<int>(stamp / 100 % 100));
}

// The XML of the documents `query` finds, in DI order.
std::vector<std::string> XmlOf(archive::Archive& archive, const archive::DocumentQuery& query) {
    std::vector<std::string> documents;
    // Each document's XML is moved out rather than copied; the texts are not used after the loop.
    for (archive::ArchivedText& text : archive.Texts(query)) {
        documents.push_back(std::move(text.xml));
    }
    return documents;
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
    return new QPushButton(Ui(text), parent);
}

// A mask such as "99.99.99;_" admits only digits at the 9 positions and shows '_' where nothing
// has been typed yet.
QLineEdit* MakeMaskedEdit(const char* mask, const char* hint, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setInputMask(QString::fromLatin1(mask));
    edit->setToolTip(Ui(hint));
    return edit;
}

// Enter in an edit presses its button, as in the request window.
class EnterPresses : public QObject {
  public:
    EnterPresses(QPushButton* button, QObject* parent) : QObject(parent), button_(button) {}

    // Return and keypad Enter both click the button, and the key is consumed so the edit does not
    // act on it; every other event goes on to the base filter, which lets it through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                button_->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPushButton* button_;
};

void PressOnEnter(QPushButton* button, std::initializer_list<QLineEdit*> edits) {
    // The filter is parented to the button, so it lives as long as the button does, and one
    // instance serves every edit listed.
    auto* filter = new EnterPresses(button, button);
    for (QLineEdit* edit : edits) edit->installEventFilter(filter);
}

}  // namespace

// The documents a search found, as rows of time, kind, number and total.
class ArchiveWindow::FoundModel : public QAbstractTableModel {
  public:
    explicit FoundModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The table is flat: a valid parent asks for children, and there are none, in both rows and
    // columns.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(found_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const archive::ArchivedDocument& d = found_[static_cast<std::size_t>(index.row())];
        // Number and total (columns 2 and 3) align right so their digits line up; time and kind
        // keep the view's default.
        if (role == Qt::TextAlignmentRole) {
            return index.column() >= 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        }
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
            case 0:
                return ToQString(archive::ListedTime(d.timestamp));
            case 1:
                return ToQString(archive::ListedKind(d));
            case 2:
                return ToQString(archive::ListedNumber(d));
            default:
                return ToQString(archive::ListedTotal(d));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const kTitles[] = {"Время", "Вид", "Номер", "Сумма"};
        return Ui(kTitles[section]);
    }

    // All rows are replaced between beginResetModel and endResetModel, so attached views drop
    // their old rows and selection before found_ changes.
    void Set(std::vector<archive::ArchivedDocument> found) {
        beginResetModel();
        found_ = std::move(found);
        endResetModel();
    }
    const std::vector<archive::ArchivedDocument>& found() const { return found_; }

  private:
    std::vector<archive::ArchivedDocument> found_;
};

ArchiveWindow::ArchiveWindow(UiServices& ui, archive::ArchiveOpenOptions open, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(ui), open_(open) {
    setWindowTitle(Ui("Архив документов"));
    setFont(LegacyFont());

    ArchiveLabel = new QLabel(this);
    ArchiveLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ChangeArchiveButton = MakeButton("Другой архив...", this);
    EnabledBox = new QCheckBox(Ui("Сохранять полученные документы в архив"), this);
    RegisterList = new QTreeWidget(this);
    RegisterList->setRootIsDecorated(false);
    RegisterList->setHeaderLabels(
        {Ui("ФН"), Ui("ЗН"), Ui("Название"), Ui("Период"), Ui("Документов")});
    RegisterList->setSelectionMode(QAbstractItemView::SingleSelection);
    RegisterList->setMaximumHeight(120);
    StatusLabel = new QLabel(this);

    Tabs = new QTabWidget(this);

    // "Лента": the display at the left as in the viewer, what to show and the buttons at the
    // right.
    TapeTab = new QWidget;
    // The tape display creates its list box and its buttons inside TapeTab; this constructor only
    // places them in the layouts below.
    tape_ = std::make_unique<TapeDisplay>(ui_, *TapeTab);
    auto* type_label = new QLabel(Ui("Тип документа"), TapeTab);
    TypeBox = new QComboBox(TapeTab);
    TypeBox->addItems({Ui("Z-отчет"), Ui("Чек"), Ui("Чек+Z-отчет"), Ui("Внес./Изъят.")});
    TypeBox->setCurrentIndex(kSelectAll);

    NumbersBox = new QGroupBox(Ui("по номерам"), TapeTab);
    FirstEdit = new QLineEdit(QStringLiteral("1"), NumbersBox);
    LastEdit = new QLineEdit(QStringLiteral("1"), NumbersBox);
    ShowNumbersButton = MakeButton("Показать", NumbersBox);
    auto* numbers = new QGridLayout(NumbersBox);
    numbers->addWidget(new QLabel(Ui("Начальный номер"), NumbersBox), 0, 0);
    numbers->addWidget(new QLabel(Ui("Конечный номер"), NumbersBox), 0, 1);
    numbers->addWidget(FirstEdit, 1, 0);
    numbers->addWidget(LastEdit, 1, 1);
    numbers->addWidget(ShowNumbersButton, 2, 1);

    DatesBox = new QGroupBox(Ui("по датам"), TapeTab);
    StartDateEdit = MakeMaskedEdit("99.99.99;_", "дд.мм.гг", DatesBox);
    StartTimeEdit = MakeMaskedEdit("99:99;_", "чч:мм", DatesBox);
    EndDateEdit = MakeMaskedEdit("99.99.99;_", "дд.мм.гг", DatesBox);
    EndTimeEdit = MakeMaskedEdit("99:99;_", "чч:мм", DatesBox);
    ShowDatesButton = MakeButton("Показать", DatesBox);
    // Until a register is chosen, the period edits hold what DefaultDateTimeEdits offers for the
    // current local time; ApplyRegisterDefaults later replaces them from the chosen register's
    // last document.
    const DateTimeEdits defaults = DefaultDateTimeEdits(CurrentLocalDateTime());
    StartDateEdit->setText(ToQString(defaults.start_date));
    StartTimeEdit->setText(ToQString(defaults.start_time));
    EndDateEdit->setText(ToQString(defaults.end_date));
    EndTimeEdit->setText(ToQString(defaults.end_time));
    auto* dates = new QGridLayout(DatesBox);
    dates->addWidget(new QLabel(Ui("Начальная дата"), DatesBox), 0, 0);
    dates->addWidget(new QLabel(Ui("Время"), DatesBox), 0, 1);
    dates->addWidget(StartDateEdit, 1, 0);
    dates->addWidget(StartTimeEdit, 1, 1);
    dates->addWidget(new QLabel(Ui("Конечная дата"), DatesBox), 2, 0);
    dates->addWidget(EndDateEdit, 3, 0);
    dates->addWidget(EndTimeEdit, 3, 1);
    dates->addWidget(ShowDatesButton, 4, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(type_label);
    side->addWidget(TypeBox);
    side->addWidget(NumbersBox);
    side->addWidget(DatesBox);
    side->addSpacing(8);
    auto* buttons = new QGridLayout;
    buttons->addWidget(tape_->SaveButton, 0, 0);
    buttons->addWidget(tape_->SaveXmlButton, 0, 1);
    buttons->addWidget(tape_->JsonButton, 1, 0);
    buttons->addWidget(tape_->CsvButton, 1, 1);
    buttons->addWidget(tape_->AuditButton, 2, 0, 1, 2);
    buttons->addWidget(tape_->PrintButton, 3, 0);
    buttons->addWidget(tape_->PreviewButton, 3, 1);
    side->addLayout(buttons);
    side->addStretch();
    auto* tape_page = new QHBoxLayout(TapeTab);
    tape_->ListBox->setMinimumWidth(473);
    tape_page->addWidget(tape_->ListBox, 1);
    auto* side_box = new QWidget(TapeTab);
    side_box->setLayout(side);
    side_box->setFixedWidth(330);
    tape_page->addWidget(side_box);
    Tabs->addTab(TapeTab, Ui("Лента"));

    // "Поиск": the field, the documents found, and the text of the one double-clicked.
    SearchTab = new QWidget;
    SearchEdit = new QLineEdit(SearchTab);
    SearchEdit->setPlaceholderText(Ui("сумма (128.50), номер чека или слово из названия товара"));
    SearchButton = MakeButton("Найти", SearchTab);
    SearchStatus = new QLabel(SearchTab);
    // The model is parented to the window and kept in found_, because Search fills it and
    // ShowFound reads rows back from it.
    found_ = new FoundModel(this);
    ResultsView = new QTreeView(SearchTab);
    ResultsView->setModel(found_);
    ResultsView->setRootIsDecorated(false);
    ResultsView->setUniformRowHeights(true);
    ResultsView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsView->header()->setStretchLastSection(false);
    ResultsView->header()->resizeSection(0, 140);
    ResultsView->header()->resizeSection(1, 150);
    FoundTape = new LineListBox(14, SearchTab);
    FoundTape->setFont(TapeFont());
    FoundTape->EnableTextFunctions(ui_);
    auto* search_row = new QHBoxLayout;
    search_row->addWidget(new QLabel(Ui("Найти:"), SearchTab));
    search_row->addWidget(SearchEdit, 1);
    search_row->addWidget(SearchButton);
    auto* split = new QSplitter(SearchTab);
    split->addWidget(ResultsView);
    split->addWidget(FoundTape);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    auto* search_page = new QVBoxLayout(SearchTab);
    search_page->addLayout(search_row);
    search_page->addWidget(SearchStatus);
    search_page->addWidget(split, 1);
    Tabs->addTab(SearchTab, Ui("Поиск"));

    // "Обзор": its widget comes through SetOverview.
    OverviewTab = new QWidget;
    // The layout is created now so SetOverview can add its widget later; zero margins let that
    // widget fill the tab.
    auto* overview_page = new QVBoxLayout(OverviewTab);
    overview_page->setContentsMargins(0, 0, 0, 0);
    Tabs->addTab(OverviewTab, Ui("Обзор"));

    ImportButton = MakeButton("Импорт файлов...", this);
    SyncButton = MakeButton("Синхронизировать", this);
    // The button stays disabled until SetConnected reports a connection.
    SyncButton->setEnabled(false);
    RefreshButton = MakeButton("Обновить", this);
    CloseButton = MakeButton("Закрыть", this);

    auto* top = new QHBoxLayout;
    top->addWidget(ArchiveLabel, 1);
    top->addWidget(ChangeArchiveButton);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ImportButton);
    bottom->addWidget(SyncButton);
    bottom->addWidget(RefreshButton);
    bottom->addStretch();
    bottom->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(EnabledBox);
    layout->addWidget(RegisterList);
    layout->addWidget(StatusLabel);
    layout->addWidget(Tabs, 1);
    layout->addLayout(bottom);

    // Every slot below reaches its method through Handle or directly through RunHandler with the
    // window's UI services, so each reaction to the operator runs the same way.
    connect(RegisterList, &QTreeWidget::itemSelectionChanged, this,
            [this] { Handle(&ArchiveWindow::RegisterChosen); });
    connect(ShowNumbersButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::ShowByNumbers); });
    connect(ShowDatesButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::ShowByDates); });
    connect(tape_->AuditButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::Audit); });
    connect(SearchButton, &QPushButton::clicked, this, [this] { Handle(&ArchiveWindow::Search); });
    // The row is captured by value; ShowFound checks it against the rows the model holds when it
    // runs.
    connect(ResultsView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        RunHandler(ui_, [this, row = index.row()] { ShowFound(row); });
    });
    connect(ImportButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::ImportFiles); });
    // Sync and the checkbox only call the owner's callbacks; when a callback is unset, the click
    // does nothing.
    connect(SyncButton, &QPushButton::clicked, this, [this] {
        RunHandler(ui_, [this] {
            if (OnSync) OnSync();
        });
    });
    connect(RefreshButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::Refresh); });
    connect(ChangeArchiveButton, &QPushButton::clicked, this,
            [this] { Handle(&ArchiveWindow::ChangeArchive); });
    // clicked is emitted only on the operator's click, not on setChecked, so SetArchive setting
    // the box does not call OnEnabledChanged back.
    connect(EnabledBox, &QCheckBox::clicked, this, [this](bool checked) {
        RunHandler(ui_, [this, checked] {
            if (OnEnabledChanged) OnEnabledChanged(checked);
        });
    });
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    PressOnEnter(ShowNumbersButton, {FirstEdit, LastEdit});
    PressOnEnter(ShowDatesButton, {StartDateEdit, StartTimeEdit, EndDateEdit, EndTimeEdit});
    PressOnEnter(SearchButton, {SearchEdit});

    // The layout keeps every field whole; the window can be made larger.
    resize(1100, 760);
    CenterOnScreen(*this);
}

ArchiveWindow::~ArchiveWindow() = default;

// The close is always accepted; only an open archive is released, and the owner is then told
// through Notify.
void ArchiveWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!archive_) return;
    RunHandler(ui_, [this] {
        ReleaseArchive();
        Notify();
    });
}

// OnArchiveClosing runs while the archive is still open, so whatever holds the archive pointer can
// let it go before reset closes it.
void ArchiveWindow::ReleaseArchive() {
    if (!archive_) return;
    if (OnArchiveClosing) OnArchiveClosing();
    archive_.reset();
}

void ArchiveWindow::Handle(void (ArchiveWindow::*handler)()) {
    RunHandler(ui_, [this, handler] { (this->*handler)(); });
}

void ArchiveWindow::SetArchive(const std::string& target, const std::string& path, bool enabled) {
    target_ = target;
    path_ = path;
    // As the operator set it (a file relative to the start folder by its name alone), the whole
    // place in the tip; a URI without its password.
    ArchiveLabel->setText(Ui("Архив: ") +
                          QString::fromStdString(archive::DisplayTarget(Cp1251ToUtf8(path))));
    ArchiveLabel->setToolTip(QString::fromStdString(archive::DisplayTarget(target)));
    EnabledBox->setChecked(enabled);
    // Refresh reopens the archive from the new target at once and rebuilds the register list and
    // status.
    Refresh();
}

void ArchiveWindow::SetConnected(bool connected) {
    connected_ = connected;
    SyncButton->setEnabled(connected_);
}

void ArchiveWindow::Refresh() {
    // The chosen register is taken before the list is torn down, so it can be selected again if it
    // is still listed; otherwise the first row is selected.
    const std::optional<std::string> chosen = ChosenRegister();
    ReleaseArchive();
    registers_.clear();
    std::string status;
    // A file not there yet is an archive that holds nothing yet: the first retrieval or import
    // makes it. Reading never creates it.
    std::error_code ignored;
    // exists with an error_code does not throw; an error reads as a missing file and gives the
    // same empty status. A PostgreSQL target is never looked for on disk and is always opened.
    if (!archive::IsPostgresTarget(target_) && !std::filesystem::exists(target_, ignored)) {
        status = Cp("В архиве пока нет документов.");
    } else {
        try {
            archive_ = archive::OpenArchive(target_, archive::OpenMode::kRead, open_);
            registers_ = archive_->Registers();
        } catch (const archive::ArchiveError& error) {
            archive_.reset();
            registers_.clear();
            status = Cp("Не удалось открыть архив: ") + ArchiveFailureReason(error);
            ui_.ShowMessage(status);
        }
    }
    // Signals stay blocked to the end of Refresh, so clearing and selecting rows does not run
    // RegisterChosen for each change; defaults and Notify are applied once below instead.
    const QSignalBlocker quiet(RegisterList);
    RegisterList->clear();
    std::int64_t documents = 0;
    QTreeWidgetItem* select = nullptr;
    for (const archive::RegisterSummary& summary : registers_) {
        documents += summary.documents;
        std::string period;
        // The period is shown only when both ends are known; otherwise the column stays empty.
        if (summary.first_timestamp && summary.last_timestamp) {
            period =
                MinuteText(*summary.first_timestamp) + " - " + MinuteText(*summary.last_timestamp);
        }
        auto* item = new QTreeWidgetItem(RegisterList);
        item->setText(0, ToQString(summary.fn));
        item->setText(1, ToQString(summary.zn));
        item->setText(2, ToQString(HeaderName(summary)));
        item->setText(3, ToQString(period));
        item->setText(4, QString::number(summary.documents));
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        // The FN is kept in UserRole as raw bytes, so ChosenRegister and ShowDocument get it back
        // exactly as the archive gave it, with no text conversion.
        item->setData(0, Qt::UserRole, QByteArray::fromStdString(summary.fn));
        if (select == nullptr || (chosen && summary.fn == *chosen)) select = item;
    }
    for (int column = 0; column < RegisterList->columnCount(); ++column) {
        RegisterList->resizeColumnToContents(column);
    }
    // The status is built from the registers only when the archive opened; otherwise the
    // missing-file or failure text set above stays.
    if (archive_) {
        status = registers_.empty() ? Cp("В архиве пока нет документов.")
                                    : Cp("Касс в архиве: ") +
                                          IntToText(static_cast<std::int64_t>(registers_.size())) +
                                          Cp(", документов: ") + IntToText(documents);
    }
    StatusLabel->setText(ToQString(status));
    if (select != nullptr) {
        RegisterList->setCurrentItem(select);
        select->setSelected(true);
    }
    // Another register (or the first one) offers its own numbers and period; the same one keeps
    // what the operator has typed.
    if (ChosenRegister() != chosen) ApplyRegisterDefaults();
    Notify();
}

// Renders the register's first document without keeping documents and takes the first tape line
// with its surrounding blanks trimmed, so "   SHOP   " becomes "SHOP". A render Error, no
// documents or no lines give an empty name, which leaves the column blank.
std::string ArchiveWindow::HeaderName(const archive::RegisterSummary& summary) {
    if (summary.name) return *summary.name;
    if (!archive_ || !summary.first_di) return {};
    // The archive keeps no name of its own for the register: the name line its tape header
    // shows, from the first document it holds.
    archive::DocumentQuery first;
    first.fn = summary.fn;
    first.di = archive::Range{*summary.first_di, *summary.first_di};
    const std::vector<std::string> documents = XmlOf(*archive_, first);
    rq model;
    control state;
    CollectedLines lines;
    TapeRenderOptions options;
    options.keep_documents = false;
    try {
        RenderTape(XmlResponseReader(), archive::ResponseText(documents), model, state, options,
                   lines);
    } catch (const Error&) {
        return {};
    }
    if (documents.empty() || lines.lines.empty()) return {};
    const std::string& line = lines.lines.front();
    const std::size_t from = line.find_first_not_of(' ');
    const std::size_t to = line.find_last_not_of(' ');
    // When find_first_not_of finds a character, find_last_not_of does too and is at or after it,
    // so the length is at least one.
    return from == std::string::npos ? std::string() : line.substr(from, to - from + 1);
}

// The list allows single selection only, so the front item is the one chosen; with nothing
// selected the result is nullopt.
std::optional<std::string> ArchiveWindow::ChosenRegister() const {
    const QList<QTreeWidgetItem*> selected = RegisterList->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return selected.front()->data(0, Qt::UserRole).toByteArray().toStdString();
}

// The period runs from second 0 of the start minute to second 59 of the end minute, so both
// minutes count whole: 01.03.24 10:00 to 01.03.24 10:00 gives 20240301100000 to 20240301100059.
// Only the dates are compared for order; a reversed date pair or any edit left unfilled gives
// nullopt.
std::optional<archive::Range> ArchiveWindow::ChosenPeriod() const {
    try {
        const ShortDate from = ShortDate::FromText(MaskedText(*StartDateEdit));
        const ShortDate to = ShortDate::FromText(MaskedText(*EndDateEdit));
        if (to < from) return std::nullopt;
        return archive::Range{Stamp(from, time_e::FromText(MaskedText(*StartTimeEdit)), 0),
                              Stamp(to, time_e::FromText(MaskedText(*EndTimeEdit)), 59)};
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// A selection by the operator always resets numbers and period to the register's own, whereas
// Refresh keeps what was typed for the same register.
void ArchiveWindow::RegisterChosen() {
    ApplyRegisterDefaults();
    Notify();
}

// Nothing changes when no register is chosen or the chosen one is not in registers_. The numbers
// are set only when both DIs are known, and the period only when a last timestamp is.
void ArchiveWindow::ApplyRegisterDefaults() {
    const std::optional<std::string> fn = ChosenRegister();
    for (const archive::RegisterSummary& summary : registers_) {
        if (!fn || summary.fn != *fn) continue;
        // What the register holds: its numbers, and the month before its last document up to
        // that document, as the request window offers the month before today.
        if (summary.first_di && summary.last_di) {
            FirstEdit->setText(QString::number(*summary.first_di));
            LastEdit->setText(QString::number(*summary.last_di));
        }
        if (summary.last_timestamp) {
            // The edits get what DefaultDateTimeEdits offers for the minute of the register's last
            // document.
            const DateTimeEdits edits = DefaultDateTimeEdits(LocalOf(*summary.last_timestamp));
            StartDateEdit->setText(ToQString(edits.start_date));
            StartTimeEdit->setText(ToQString(edits.start_time));
            EndDateEdit->setText(ToQString(edits.end_date));
            EndTimeEdit->setText(ToQString(edits.end_time));
        }
    }
}

void ArchiveWindow::Notify() {
    if (OnSelectionChanged) OnSelectionChanged();
}

// A text that is not an integer, a first number below 1 and a last number before the first are
// each refused with their own message, before any query is built.
void ArchiveWindow::ShowByNumbers() {
    int first = 0;
    int last = 0;
    try {
        first = ParseInt(ToCp1251(FirstEdit->text()));
        last = ParseInt(ToCp1251(LastEdit->text()));
    } catch (const ConversionError&) {
        ui_.ShowMessage(Cp("Номер должен быть целым числом!"));
        return;
    }
    if (first < 1) {
        ui_.ShowMessage(FirstNumberMessage());
        return;
    }
    if (last < first) {
        ui_.ShowMessage(LastNumberMessage());
        return;
    }
    archive::DocumentQuery query;
    // The numbers mean what they mean in the request window: Z-report numbers with "Z-отчет",
    // document numbers otherwise.
    if (TypeBox->currentIndex() == kSelectZvits) {
        query.kind = archive::DocumentKind::kZReport;
        query.number = archive::Range{first, last};
    } else {
        query.di = archive::Range{first, last};
    }
    // The subject, such as "5-12", is prefixed with the register by ShowQuery and later titles the
    // audit.
    ShowQuery(std::move(query), FirstEdit->text() + QStringLiteral("-") + LastEdit->text());
}

// The edits are parsed here only to tell the operator what is wrong; ChosenPeriod parses them
// again for the query and, once these checks pass, returns a period.
void ArchiveWindow::ShowByDates() {
    try {
        const ShortDate from = ShortDate::FromText(MaskedText(*StartDateEdit));
        const ShortDate to = ShortDate::FromText(MaskedText(*EndDateEdit));
        if (to < from) {
            ui_.ShowMessage(EndDateMessage());
            return;
        }
        time_e::FromText(MaskedText(*StartTimeEdit));
        time_e::FromText(MaskedText(*EndTimeEdit));
    } catch (const ConversionError&) {
        ui_.ShowMessage(Cp("Дата или время заполнены не полностью!"));
        return;
    }
    archive::DocumentQuery query;
    query.timestamp = ChosenPeriod();
    ShowQuery(std::move(query), StartDateEdit->text() + QStringLiteral(" ") +
                                    StartTimeEdit->text() + QStringLiteral(" - ") +
                                    EndDateEdit->text() + QStringLiteral(" ") +
                                    EndTimeEdit->text());
    // Unlike ShowByNumbers, this ends with Notify, so the owner learns of the period now in the
    // edits; ShowPeriod ends here as well.
    Notify();
}

// The register always comes from the list, replacing any fn the caller set. With no register
// chosen, nothing is read and the tape shows an empty response; a read failure shows its message
// and leaves the tape as it was.
void ArchiveWindow::ShowQuery(archive::DocumentQuery query, const QString& subject) {
    std::vector<std::string> documents;
    query.fn = ChosenRegister();
    if (query.fn && !ReadDocuments(query, documents)) return;
    try {
        tape_->Show(archive::ResponseText(documents), TypeBox->currentIndex());
        shown_subject_ =
            query.fn ? Ui("ФН ") + ToQString(*query.fn) + QStringLiteral(", ") + subject : subject;
    } catch (const Error& error) {
        // The archive keeps only documents the walk has read once; one that fails now is
        // damaged.
        ui_.ShowMessage(Cp("Непредвиденный сбой в структуре получаемой информации!\n") +
                        ArchiveFailureReason(error));
    }
    // The tape tab is brought forward even when rendering failed.
    Tabs->setCurrentWidget(TapeTab);
}

// Returns false only after showing a read failure; with no archive open it returns true and leaves
// documents untouched, which is empty for every caller here.
bool ArchiveWindow::ReadDocuments(const archive::DocumentQuery& query,
                                  std::vector<std::string>& documents) {
    if (!archive_) return true;
    try {
        documents = XmlOf(*archive_, query);
    } catch (const archive::ArchiveError& error) {
        ui_.ShowMessage(ArchiveReadFailureMessage(error));
        return false;
    }
    return true;
}

// Audits what the tape shows, titled by the subject of the last ShowQuery whose rendering
// succeeded.
void ArchiveWindow::Audit() { tape_->Audit(shown_subject_); }

// The edits take the period's minutes with the seconds dropped, the type is reset to all
// documents, and ShowByDates then applies its usual checks and query.
void ArchiveWindow::ShowPeriod(const archive::Range& period) {
    StartDateEdit->setText(ToQString(EditDate(period.first)));
    StartTimeEdit->setText(ToQString(EditTime(period.first)));
    EndDateEdit->setText(ToQString(EditDate(period.last)));
    EndTimeEdit->setText(ToQString(EditTime(period.last)));
    TypeBox->setCurrentIndex(kSelectAll);
    ShowByDates();
}

// Selecting the matching row is not signal-blocked, so it runs RegisterChosen, which resets the
// edits before they are set to the one DI below. If the FN is not listed, nothing is shown.
void ArchiveWindow::ShowDocument(const std::string& fn, std::int64_t di) {
    for (int i = 0; i < RegisterList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = RegisterList->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toByteArray().toStdString() == fn) {
            RegisterList->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (ChosenRegister() != fn) return;
    // With kSelectAll, ShowByNumbers takes the number as a DI, not as a Z-report number.
    TypeBox->setCurrentIndex(kSelectAll);
    FirstEdit->setText(QString::number(di));
    LastEdit->setText(QString::number(di));
    ShowByNumbers();
}

// The widget goes into the layout the constructor gave OverviewTab, which makes the tab its
// parent.
void ArchiveWindow::SetOverview(QWidget* overview) { OverviewTab->layout()->addWidget(overview); }

// With no archive open, the search finds nothing and still reports it. The tape of an earlier find
// is emptied so it does not stand beside results it does not belong to.
void ArchiveWindow::Search() {
    std::vector<archive::ArchivedDocument> found;
    if (archive_) {
        try {
            found = archive::QuickSearch(*archive_, ToCp1251(SearchEdit->text()), ChosenRegister());
        } catch (const archive::ArchiveError& error) {
            ui_.ShowMessage(ArchiveReadFailureMessage(error));
            return;
        }
    }
    SearchStatus->setText(found.empty()
                              ? Ui("Ничего не найдено.")
                              : Ui("Найдено документов: ") + QString::number(found.size()));
    found_->Set(std::move(found));
    FoundTape->ShowText({});
    Tabs->setCurrentWidget(SearchTab);
}

void ArchiveWindow::ShowFound(int row) {
    // The row is checked against the model's current count. The document is read again by its FN
    // and DI and rendered with default options.
    if (!archive_ || row < 0 || row >= found_->rowCount()) return;
    const archive::ArchivedDocument& document = found_->found()[static_cast<std::size_t>(row)];
    archive::DocumentQuery query;
    query.fn = document.fn;
    query.di = archive::Range{document.di, document.di};
    std::vector<std::string> documents;
    if (!ReadDocuments(query, documents)) return;
    // As `search --render` shows it: every type of document.
    rq model;
    control state;
    CollectedLines lines;
    TapeRenderOptions options;
    RenderTape(XmlResponseReader(), archive::ResponseText(documents), model, state, options, lines);
    FoundTape->ShowText(std::move(lines.lines));
}

// The archive is opened for writing apart from the read archive_. An unreadable file, or one that
// is not a tape, is listed as refused and the rest go on, while an ArchiveError stops the import;
// what earlier files stored stays counted in summary.
void ArchiveWindow::ImportFiles() {
    const std::vector<std::filesystem::path> paths = ui_.ChooseOpenFiles("*.xml");
    if (paths.empty()) return;
    std::unique_ptr<archive::Archive> archive;
    try {
        archive = archive::OpenArchive(target_, archive::OpenMode::kWrite, open_);
    } catch (const archive::ArchiveError& error) {
        ui_.ShowMessage(ArchiveStoreFailureMessage(ArchiveFailureReason(error)));
        return;
    }
    archive::StoreSummary summary;
    std::vector<std::string> refused;
    std::optional<std::string> failure;
    for (const std::filesystem::path& path : paths) {
        std::string bytes;
        try {
            bytes = ReadFile(path);
        } catch (const FileError&) {
            refused.push_back(PathText(path) + Cp(": не удалось прочитать файл"));
            continue;
        }
        std::error_code ignored;
        // absolute with an error_code does not throw; the UTF-8 path is copied byte for byte into
        // the std::string that Arrival takes as its source.
        const std::u8string source = std::filesystem::absolute(path, ignored).u8string();
        archive::Arrival arrival{"import", std::string(source.begin(), source.end()), {}};
        try {
            archive::ImportResponse(*archive, arrival, bytes, summary);
        } catch (const archive::ArchiveError& error) {
            failure = ArchiveStoreFailureMessage(ArchiveFailureReason(error));
            break;
        } catch (const Error& error) {
            refused.push_back(PathText(path) +
                              Cp(": не является контрольной лентой в формате XML (") +
                              ArchiveFailureReason(error) + ")");
        }
    }
    // The writable archive is closed before the report and before Refresh reopens the archive for
    // reading.
    archive.reset();
    std::string text = failure ? *failure + "\n" : std::string();
    text += Cp("Импорт файлов в архив:");
    for (const std::string& line : SummaryLines(summary)) text += "\n" + line;
    // An empty summary means no register got a line, and that is stated so the message does not
    // end at its heading.
    if (summary.empty()) text += Cp("\nдокументы не добавлены");
    if (!refused.empty()) {
        text += Cp("\nНе импортированы:");
        for (const std::string& line : refused) text += "\n" + line;
    }
    ui_.ShowMessage(text);
    Refresh();
}

void ArchiveWindow::ChangeArchive() {
    // The prompt starts from the current path; cancelling changes nothing, and a chosen path only
    // goes to OnArchivePathChosen, since the window does not switch archives itself.
    const std::optional<std::string> path =
        ui_.AskText(Cp("Архив"), Cp("Файл архива SQLite или адрес базы postgresql://..."), path_,
                    Cp("Выбрать"));
    if (!path) return;
    if (OnArchivePathChosen) OnArchivePathChosen(*path);
}

}  // namespace tavrelo
