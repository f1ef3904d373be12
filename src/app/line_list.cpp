#include "app/line_list.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>
#include <algorithm>

#include "app/tape_print.h"
#include "app/tape_search.h"
#include "app/ui_text.h"
#include "app/unhandled_error.h"
#include "common/errors.h"
#include "common/numbers.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {
namespace {

// One height for every row. With uniform item sizes the view asks one row for its size and
// takes that width for all, so the width given is that of the widest line: every line can then
// be scrolled to its end.
class FixedHeightDelegate : public QStyledItemDelegate {
  public:
    FixedHeightDelegate(int height, const LineListModel& model, QObject* parent)
        : QStyledItemDelegate(parent), height_(height), model_(model) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const int width = QFontMetrics(item.font).horizontalAdvance(model_.WidestText());
        return {width + 2 * margin, height_};
    }

  private:
    int height_;
    const LineListModel& model_;
};

// The length of `line` without the blanks at its end (the tape's padding).
std::size_t ShownLength(const std::string& line) {
    const std::size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? 0 : end + 1;
}

}  // namespace

int LineListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant LineListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole) return {};
    return ToQString(lines_[static_cast<std::size_t>(index.row())]);
}

void LineListModel::SetLines(std::vector<std::string> lines, std::vector<DocumentRows> documents) {
    beginResetModel();
    lines_ = std::move(lines);
    documents_ = std::move(documents);
    widest_row_ = -1;
    widest_length_ = 0;
    for (std::size_t row = 0; row < lines_.size(); ++row) NoteWidth(row);
    endResetModel();
}

void LineListModel::NoteWidth(std::size_t row) {
    const std::size_t length = ShownLength(lines_[row]);
    if (widest_row_ >= 0 && length <= widest_length_) return;
    widest_row_ = static_cast<int>(row);
    widest_length_ = length;
}

QString LineListModel::WidestText() const {
    if (widest_row_ < 0) return {};
    const std::string& line = lines_[static_cast<std::size_t>(widest_row_)];
    return ToQString(std::string_view(line).substr(0, widest_length_));
}

std::optional<DocumentRows> LineListModel::DocumentAt(int row) const {
    const auto after =
        std::upper_bound(documents_.begin(), documents_.end(), row,
                         [](int r, const DocumentRows& document) { return r < document.first; });
    if (after == documents_.begin()) return std::nullopt;
    const DocumentRows& document = *std::prev(after);
    if (row >= document.first + document.count) return std::nullopt;
    return document;
}

void LineListModel::Append(std::string line) {
    const int row = rowCount();
    const int widest = widest_row_;
    beginInsertRows({}, row, row);
    lines_.push_back(std::move(line));
    NoteWidth(lines_.size() - 1);
    endInsertRows();
    // The view keeps the row size it asked for; a wider line makes it ask again.
    if (widest_row_ != widest) emit layoutChanged();
}

void LineListModel::Clear() { SetLines({}); }

LineListBox::LineListBox(int item_height, QWidget* parent)
    : QListView(parent), model_(new LineListModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setItemDelegate(new FixedHeightDelegate(item_height, *model_, this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void LineListBox::ShowText(std::vector<std::string> lines, std::vector<DocumentRows> documents) {
    model_->SetLines(std::move(lines), std::move(documents));
    // The view keeps its scroll position over a new model; the new text starts at its top.
    scrollToTop();
    horizontalScrollBar()->setValue(0);
}

QAction* LineListBox::AddAction(const char* text, const QKeySequence& shortcut,
                                std::function<void()> run) {
    auto* action = new QAction(Ui(text), this);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Only while the display has the focus: the windows' own keys stay as they were.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    addAction(action);
    connect(action, &QAction::triggered, this,
            [this, run = std::move(run)] { RunHandler(*ui_, run); });
    return action;
}

void LineListBox::EnableTextFunctions(UiServices& ui) {
    if (ui_) return;
    ui_ = &ui;
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    FindAction = AddAction("Найти...", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Find(); });
    FindNextAction = AddAction("Найти далее", QKeySequence(Qt::Key_F3), [this] { FindNext(); });
    FindPreviousAction = AddAction("Найти предыдущее", QKeySequence(Qt::SHIFT | Qt::Key_F3),
                                   [this] { FindPrevious(); });
    JumpAction =
        AddAction("Перейти к номеру...", QKeySequence(Qt::CTRL | Qt::Key_G), [this] { Jump(); });
    CopyAction =
        AddAction("Копировать", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { CopySelection(); });
    PrintAction =
        AddAction("Печать...", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintLines(false); });
    PreviewAction = AddAction("Просмотр печати...", {}, [this] { PrintLines(true); });
}

void LineListBox::Find() {
    const std::optional<std::string> text =
        ui_->AskText(Cp("Поиск"), Cp("Найти:"), ToCp1251(search_text_), Cp("Найти"));
    if (!text || text->empty()) return;
    search_text_ = ToQString(*text);
    Search(true);
}

void LineListBox::FindNext() {
    if (search_text_.isEmpty()) return Find();
    Search(true);
}

void LineListBox::FindPrevious() {
    if (search_text_.isEmpty()) return Find();
    Search(false);
}

void LineListBox::Search(bool forward) {
    const int from = currentIndex().isValid() ? currentIndex().row() : -1;
    const std::optional<int> row = FindLine(model_->lines(), search_text_, from, forward);
    if (!row) {
        ui_->ShowMessage(Cp("Текст \"") + ToCp1251(search_text_) + Cp("\" не найден!"));
        return;
    }
    SelectRow(*row);
}

void LineListBox::Jump() {
    const std::optional<UiServices::ChoiceAndText> answer =
        ui_->AskChoiceAndText(Cp("Переход к номеру"), Cp("Номер"),
                              {Cp("Чек №"), Cp("Z-отчет №"), Cp("Документ (DI) №")}, Cp("Перейти"));
    if (!answer) return;
    long long number = 0;
    try {
        std::string text = answer->text;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        number = ParseIntSkippingLeadingBlanks(text);
    } catch (const ConversionError&) {
        ui_->ShowMessage(Cp("Номер должен быть целым числом!"));
        return;
    }
    std::optional<int> row;
    switch (answer->item) {
        case 0:
            row = FindReceiptRow(model_->lines(), number);
            break;
        case 1:
            row = FindZvitRow(model_->lines(), number);
            break;
        default:
            if (DocumentLocator) row = DocumentLocator(number);
            break;
    }
    if (!row) {
        ui_->ShowMessage(Cp("Документ с номером ") + std::to_string(number) +
                         Cp(" среди показанных не найден!"));
        return;
    }
    SelectDocumentAt(*row);
}

void LineListBox::SelectRow(int row) { SelectRows(row, row); }

void LineListBox::SelectDocumentAt(int row) {
    const std::optional<DocumentRows> document = model_->DocumentAt(row);
    if (!document) return SelectRow(row);
    SelectRows(document->first, document->first + document->count - 1);
}

void LineListBox::SelectRows(int first, int last) {
    const QModelIndex top = model_->index(first, 0);
    // The view reads the keys held down when the current row changes: with Shift+F3 it would
    // extend the selection from the old row. As a single selection the first row becomes the
    // current one and the start of the next Shift selection.
    const SelectionMode mode = selectionMode();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCurrentIndex(top);
    setSelectionMode(mode);
    selectionModel()->select(QItemSelection(top, model_->index(last, 0)),
                             QItemSelectionModel::ClearAndSelect);
    scrollTo(top, QAbstractItemView::PositionAtTop);
}

std::vector<int> LineListBox::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QString LineListBox::SelectedText() const {
    QString text;
    for (const int row : SelectedRows()) {
        text += ToQString(model_->lines()[static_cast<std::size_t>(row)]);
        text += QLatin1Char('\n');
    }
    return text;
}

void LineListBox::CopySelection() {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

std::vector<std::string> LineListBox::LinesToPrint() const {
    const std::vector<int> rows = SelectedRows();
    if (rows.size() < 2) return model_->lines();
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const int row : rows) lines.push_back(model_->lines()[static_cast<std::size_t>(row)]);
    return lines;
}

void LineListBox::PrintLines(bool preview) {
    const std::vector<std::string> lines = LinesToPrint();
    bool failed = false;
    const auto paint = [&lines, &failed](QPrinter& printer) {
        try {
            PaintTape(printer, lines);
        } catch (const FileError&) {
            failed = true;
        }
    };
    if (preview) {
        ui_->PrintPreview(paint);
    } else {
        ui_->Print(paint);
    }
    if (failed) ui_->ShowMessage(Cp("Не удалось напечатать документы!"));
}

QString TapeFontFamily(const QStringList& families,
                       const std::function<bool(const QString&)>& fixed_pitch) {
    // Courier New is the tape's own font; Liberation Mono has its metrics.
    static const QLatin1String kPreferred[] = {QLatin1String("Courier New"),
                                               QLatin1String("Liberation Mono"),
                                               QLatin1String("DejaVu Sans Mono")};
    for (const QLatin1String preferred : kPreferred) {
        for (const QString& family : families) {
            // A family installed from several foundries is listed as "Name [Foundry]".
            const QString name = family.section(QLatin1String(" ["), 0, 0);
            if (name.compare(preferred, Qt::CaseInsensitive) == 0 && fixed_pitch(family)) {
                return family;
            }
        }
    }
    for (const QString& family : families) {
        if (fixed_pitch(family)) return family;
    }
    return {};
}

QString Cp1251Repertoire() {
    std::string bytes;
    for (int c = 0x20; c <= 0xFF; ++c) {
        // Not the control character 0x7F, the unassigned 0x98 or the soft hyphen, never shown.
        if (c != 0x7F && c != 0x98 && c != 0xAD) bytes += static_cast<char>(c);
    }
    return ToQString(bytes);
}

namespace {

bool FitsTapeRow(const QFont& font, int row_height) {
    const QFontMetricsF metrics(font);
    const qreal line = metrics.ascent() + metrics.descent();
    if (line > row_height) return false;
    // Accented capitals (Й, Ї, Ё) reach above the ascent of many fonts, and the row cuts what
    // leaves it. The list centres the line in the row.
    static const QString repertoire = Cp1251Repertoire();
    const QRectF ink = metrics.tightBoundingRect(repertoire);
    const qreal baseline = (row_height - qRound(line)) / 2 + metrics.ascent();
    return baseline + ink.top() >= 0 && baseline + ink.bottom() <= row_height;
}

}  // namespace

QFont TapeFont(int row_height) {
    // For the last resort the system's own fixed font comes first, then the rest.
    QStringList families = QFontDatabase::families();
    families.prepend(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family());
    const QString family = TapeFontFamily(families, [](const QString& name) {
        return !QFontDatabase::isPrivateFamily(name) && QFontDatabase::isFixedPitch(name);
    });
    QFont font =
        family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(family);
    font.setStyleHint(QFont::TypeWriter);
    // The largest pixel size that fits; pixels, not points, as the row is.
    for (int pixels = row_height; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (FitsTapeRow(font, row_height)) break;
    }
    return font;
}

}  // namespace tavrelo
