#pragma once

#include <QAbstractListModel>
#include <QAction>
#include <QFont>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrelo {

class UiServices;

// The rows one document of a display takes.
struct DocumentRows {
    int first = 0;
    int count = 0;
};

// The lines of a list box, held as Windows-1251 text and converted only when a line is shown,
// so that filling a million lines costs one move and scrolling converts only the visible ones.
class LineListModel : public QAbstractListModel {
  public:
    explicit LineListModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<std::string>& lines() const { return lines_; }
    // `documents` names the rows of each document among the lines, when they are documents.
    void SetLines(std::vector<std::string> lines, std::vector<DocumentRows> documents = {});
    // A line after the documents, belonging to none.
    void Append(std::string line);
    void Clear();

    // The longest line without its trailing blanks; the display is as wide as it.
    QString WidestText() const;

    const std::vector<DocumentRows>& documents() const { return documents_; }
    // The document `row` belongs to, if any.
    std::optional<DocumentRows> DocumentAt(int row) const;

  private:
    void NoteWidth(std::size_t row);

    std::vector<std::string> lines_;
    std::vector<DocumentRows> documents_;  // in the order of their rows
    int widest_row_ = -1;
    std::size_t widest_length_ = 0;
};

// A list box over a LineListModel: one uniform row height, no per-row widgets.
class LineListBox : public QListView {
  public:
    LineListBox(int item_height, QWidget* parent);

    LineListModel& Items() { return *model_; }
    const LineListModel& Items() const { return *model_; }

    // Shows new text from its first line, nothing selected.
    void ShowText(std::vector<std::string> lines, std::vector<DocumentRows> documents = {});

    // Gives the display of documents its reading functions, in its context menu and as
    // shortcuts: find (Ctrl+F, next F3, previous Shift+F3), jump to a number (Ctrl+G), copy of
    // the selected lines (Ctrl+C; several lines can be selected), printing and its preview
    // (Ctrl+P). Questions and messages go through `ui`.
    void EnableTextFunctions(UiServices& ui);

    QAction* FindAction = nullptr;
    QAction* FindNextAction = nullptr;
    QAction* FindPreviousAction = nullptr;
    QAction* JumpAction = nullptr;
    QAction* CopyAction = nullptr;
    QAction* PrintAction = nullptr;
    QAction* PreviewAction = nullptr;

    // The row where the document with this number (DI) shows; the window that knows the
    // documents sets it. Without it only receipt and Z-report numbers are found.
    std::function<std::optional<int>(long long)> DocumentLocator;

    // Asks for a text and selects the next line holding it.
    void Find();
    // Selects the next (previous) line holding the text last asked for; asks when none was.
    void FindNext();
    void FindPrevious();
    // Asks for a receipt, Z-report or document number and selects that document, its first line
    // (the header) at the top; a line that belongs to no document is selected alone.
    void Jump();
    // The selected lines, in display order, one per line, to the clipboard.
    void CopySelection();
    // The print dialog (or the preview) for the selected lines when more than one is selected,
    // otherwise for all lines.
    void PrintLines(bool preview);

    // Makes `row` the current and only selected row and scrolls to it.
    void SelectRow(int row);
    // Selects the document `row` belongs to and scrolls its first row to the top; `row` alone
    // when it belongs to none.
    void SelectDocumentAt(int row);
    std::vector<int> SelectedRows() const;
    // The selected lines as text, each followed by a line break.
    QString SelectedText() const;
    // What printing prints: see PrintLines.
    std::vector<std::string> LinesToPrint() const;
    // The text of the last search.
    const QString& SearchText() const { return search_text_; }

  private:
    void Search(bool forward);
    // Rows `first` to `last` selected, `first` current and scrolled to the top.
    void SelectRows(int first, int last);
    QAction* AddAction(const char* text, const QKeySequence& shortcut, std::function<void()> run);

    LineListModel* model_;
    UiServices* ui_ = nullptr;
    QString search_text_;
};

// Pixels of one row of the display lists.
inline constexpr int kTapeRowHeight = 14;

// The tape is laid out in columns and reads right only in a fixed-pitch font, whatever the
// machine has installed: the first of "Courier New", "Liberation Mono" and "DejaVu Sans Mono"
// that is installed and fixed-pitch, otherwise any fixed-pitch family. Of the largest pixel size
// whose lines fit rows of `row_height` pixels, the line (ascent and descent) and the ink of
// every character of Cp1251Repertoire(): no glyph is cut off.
QFont TapeFont(int row_height = kTapeRowHeight);

// Every visible character a Windows-1251 line can hold.
QString Cp1251Repertoire();

// The family TapeFont takes from `families` (installed, in order of preference for the last
// resort), given which of them are fixed-pitch; empty when none is.
QString TapeFontFamily(const QStringList& families,
                       const std::function<bool(const QString&)>& fixed_pitch);

}  // namespace tavrelo
