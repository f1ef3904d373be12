/*
 * Tests the text functions of the line list display: case-insensitive search over Windows-1251
 * lines, jumps by receipt, Z-report or document number, copying and printing to PDF. FindLine,
 * FindReceiptRow and FindZvitRow are checked directly on the fixed rows of kLines. The fixture
 * builds a LineListBox whose functions are enabled against a RecordingUi, which answers dialogs
 * from preset fields and records questions, messages, prints and previews for the assertions.
 * Tests trigger the actions or send key clicks, then read the current row, the selection, the
 * clipboard or the written PDF.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include "app/line_list.h"
#include "app/tape_print.h"
#include "app/tape_search.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::EnsureApplication;
using testing::RecordingUi;
using testing::ScopedFolder;
using testing::U;

// Converts each UTF-8 literal to the Windows-1251 bytes that the display and the search functions
// work on, keeping the order of the list.
std::vector<std::string> Cp(std::initializer_list<const char*> utf8) {
    std::vector<std::string> out;
    for (const char* line : utf8) out.push_back(Utf8ToCp1251(line));
    return out;
}

// Rows 3 and 6 are receipt closing lines whose leading numbers are 138 and 140, and row 4 holds
// Z-report 52. Row 7 starts with ten digits, and the tests expect it to match neither receipt 140
// nor receipt 1400.
const std::vector<std::string> kLines = Cp({
    "  Хліб житній                    1.00 A",  // 0
    "  Молоко 2,5% 900г               1.00 A",  // 1
    "  ЇЖАЧОК шоколадний              1.00 A",  // 2
    "  000000138         30.04.2014  14:42",    // 3
    "           Z-звіт N 52",                   // 4
    "  хліб білий нарізний            1.00 A",  // 5
    "  000000140         30.04.2014  14:43",    // 6
    "  0000001400 not a closing line",          // 7
});

// In each case the search starts next to `from` (-1 means no current row) and wraps round the end.
// "ХЛІБ" from 0 forward skips row 0 and finds row 5, "хліб" from 5 forward wraps to 0, and
// backward from 0 it wraps to 5. "молоко" from 1 gives row 1: its only match is reached again
// after a full turn. An empty needle finds nothing.
TEST(FindLineTest, CaseInsensitiveAcrossScriptsWrappingBothWays) {
    const struct {
        const char* needle;
        int from;
        bool forward;
        std::optional<int> row;
    } cases[] = {
        {"ХЛІБ", -1, true, 0},        {"ХЛІБ", 0, true, 5},
        {"хліб", 5, true, 0},         {"хліб", 0, false, 5},
        {"хліб", -1, false, 5},       {"їжачок", -1, true, 2},
        {"Шоколадний", 3, true, 2},   {"z-ЗВІТ n 52", 0, true, 4},
        {"молоко", 1, true, 1},       {"масло", -1, true, std::nullopt},
        {"", -1, true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindLine(kLines, U(c.needle), c.from, c.forward), c.row)
            << c.needle << " from " << c.from;
    }
    // An empty list with no current row finds nothing rather than wrapping.
    EXPECT_EQ(FindLine({}, U("x"), -1, true), std::nullopt);
}

// Receipts are found by the closing line's leading number, so 138 gives row 3 and 140 gives row 6.
// 52 is not a receipt number. The Z-report search finds 52 at row 4, but 5 does not match there
// even though "52" begins with it.
TEST(FindLineTest, ReceiptAndZReportRowsByTheirPrintedNumbers) {
    EXPECT_EQ(FindReceiptRow(kLines, 138), 3);
    EXPECT_EQ(FindReceiptRow(kLines, 140), 6);
    EXPECT_EQ(FindReceiptRow(kLines, 1400), std::nullopt);
    EXPECT_EQ(FindReceiptRow(kLines, 52), std::nullopt);
    EXPECT_EQ(FindZvitRow(kLines, 52), 4);
    EXPECT_EQ(FindZvitRow(kLines, 5), std::nullopt);
}

// Fixture with one display per test. The members are built in declaration order, so ui_ exists
// before box_ registers it in EnableTextFunctions, and box_ is destroyed before ui_.
class TextFunctionsTest : public ::testing::Test {
  protected:
    TextFunctionsTest()
        : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
          box_((EnsureApplication(), 14), nullptr) {
        box_.EnableTextFunctions(ui_);
        box_.Items().SetLines(kLines);
        box_.resize(473, 200);
    }
    // Returns -1 when there is no valid current index, the same value FindLine takes for "no
    // current row".
    int Current() const { return box_.currentIndex().isValid() ? box_.currentIndex().row() : -1; }

    ScopedFolder folder_;
    RecordingUi ui_;
    LineListBox box_;
};

// Each action must carry its shortcut and be one of the widget's actions. Because the context menu
// policy is ActionsContextMenu, those actions are the context menu. Only an enabled display has
// extended selection; a plain one keeps single selection and no actions.
TEST_F(TextFunctionsTest, ActionsCarryTheirShortcutsAndFormTheContextMenu) {
    EXPECT_EQ(box_.contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_EQ(box_.selectionMode(), QAbstractItemView::ExtendedSelection);
    const struct {
        QAction* action;
        QKeySequence keys;
    } cases[] = {{box_.FindAction, QKeySequence(Qt::CTRL | Qt::Key_F)},
                 {box_.FindNextAction, QKeySequence(Qt::Key_F3)},
                 {box_.FindPreviousAction, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                 {box_.JumpAction, QKeySequence(Qt::CTRL | Qt::Key_G)},
                 {box_.CopyAction, QKeySequence(Qt::CTRL | Qt::Key_C)},
                 {box_.PrintAction, QKeySequence(Qt::CTRL | Qt::Key_P)}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.action->shortcut(), c.keys) << c.action->text().toStdString();
        EXPECT_TRUE(box_.actions().contains(c.action));
    }
    EXPECT_TRUE(box_.actions().contains(box_.PreviewAction));
    // A display without the functions keeps the plain single selection.
    LineListBox plain(14, nullptr);
    EXPECT_EQ(plain.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(plain.actions().isEmpty());
}

// The recorded question joins the title, the label and the offered text with "|". The search runs
// from row 0 to 5, wraps to 0, and goes back to 5. The row found becomes the current row and the
// only selected row.
TEST_F(TextFunctionsTest, FindThenNextAndPrevious) {
    ui_.text_answer = "ХЛІБ";
    box_.FindAction->trigger();
    EXPECT_EQ(ui_.questions.back(), "Поиск|Найти:|");
    EXPECT_EQ(ui_.accept_buttons.back(), "Найти");
    EXPECT_EQ(Current(), 0);
    box_.FindNextAction->trigger();
    EXPECT_EQ(Current(), 5);
    box_.FindNextAction->trigger();
    EXPECT_EQ(Current(), 0);
    box_.FindPreviousAction->trigger();
    EXPECT_EQ(Current(), 5);
    EXPECT_EQ(box_.SelectedRows(), std::vector<int>{5});
    EXPECT_TRUE(ui_.messages.empty());
    // The dialog offers the last text again.
    ui_.text_answer.reset();
    box_.FindAction->trigger();
    EXPECT_EQ(ui_.questions.back(), "Поиск|Найти:|ХЛІБ");
    EXPECT_EQ(Current(), 5);
}

TEST_F(TextFunctionsTest, FindNotFoundTellsAndNextWithoutTextAsks) {
    // Find next with no remembered text opens the find dialog. The cancelled answer leaves one
    // question recorded and no current row.
    box_.FindNextAction->trigger();  // nothing asked yet: asks, the operator cancels
    EXPECT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(Current(), -1);
    ui_.text_answer = "масло";
    box_.FindAction->trigger();
    // A text that is not found gives exactly one message and leaves the cursor unset.
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Текст \"масло\" не найден!"});
    EXPECT_EQ(Current(), -1);
}

TEST_F(TextFunctionsTest, JumpByReceiptAndZReportNumber) {
    // The choice answer is (item, text), where item 0 is a receipt, 1 a Z-report and 2 a document
    // number. " 140 " with surrounding blanks is accepted and reaches row 6.
    ui_.choice_answer = {0, " 140 "};
    box_.JumpAction->trigger();
    EXPECT_EQ(ui_.questions.back(), "Переход к номеру|Номер|Чек №|Z-отчет №|Документ (DI) №");
    EXPECT_EQ(ui_.accept_buttons.back(), "Перейти");
    EXPECT_EQ(Current(), 6);
    ui_.choice_answer = {1, "52"};
    box_.JumpAction->trigger();
    EXPECT_EQ(Current(), 4);
    EXPECT_TRUE(ui_.messages.empty());

    // A document number needs the window's locator; without it nothing is found.
    const struct {
        int item;
        const char* text;
        const char* message;
    } failures[] = {{0, "139", "Документ с номером 139 среди показанных не найден!"},
                    {2, "8", "Документ с номером 8 среди показанных не найден!"},
                    {0, "1x", "Номер должен быть целым числом!"},
                    {1, "", "Номер должен быть целым числом!"}};
    // Each failed jump shows exactly its message and leaves the current row at 4, where the last
    // successful jump put it. "1x" and the empty text both fail the integer check.
    for (const auto& f : failures) {
        ui_.messages.clear();
        ui_.choice_answer = {f.item, f.text};
        box_.JumpAction->trigger();
        EXPECT_EQ(ui_.messages, std::vector<std::string>{f.message}) << f.text;
        EXPECT_EQ(Current(), 4);
    }
    // The locator maps a document number to a row; here only document 8 is known, at row 3.
    box_.DocumentLocator = [](long long di) {
        return di == 8 ? std::optional<int>(3) : std::nullopt;
    };
    ui_.choice_answer = {2, "8"};
    box_.JumpAction->trigger();
    EXPECT_EQ(Current(), 3);
}

TEST_F(TextFunctionsTest, JumpSelectsTheDocumentOfTheNumber) {
    // Two receipts and a Z-report between them; the last line belongs to no document.
    box_.ShowText(kLines, {{0, 4}, {4, 1}, {5, 2}});
    const struct {
        int item;
        const char* number;
        std::vector<int> rows;
    } cases[] = {{0, "138", {0, 1, 2, 3}}, {1, "52", {4}}, {0, "140", {5, 6}}};
    // A jump selects the whole span holding the matched line and makes its first row current.
    // Receipt 138 closes at row 3 but selects rows 0 to 3.
    for (const auto& c : cases) {
        ui_.choice_answer = {c.item, c.number};
        box_.JumpAction->trigger();
        EXPECT_EQ(box_.SelectedRows(), c.rows) << c.number;
        EXPECT_EQ(Current(), c.rows.front()) << c.number;
    }
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(box_.Items().DocumentAt(7), std::nullopt);
    EXPECT_EQ(box_.Items().DocumentAt(6)->first, 5);
    // Lines added after the documents belong to none; new text forgets the documents.
    box_.Items().Append("  000000999");
    EXPECT_EQ(box_.Items().DocumentAt(8), std::nullopt);
    ui_.choice_answer = {0, "999"};
    box_.JumpAction->trigger();
    EXPECT_EQ(box_.SelectedRows(), std::vector<int>{8});
    // Showing text without spans clears the documents and leaves no current row.
    box_.ShowText(kLines);
    EXPECT_TRUE(box_.Items().documents().empty());
    EXPECT_EQ(Current(), -1);
}

TEST_F(TextFunctionsTest, CopiesTheSelectedLinesInDisplayOrder) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // With nothing selected the clipboard keeps its previous text.
    box_.CopyAction->trigger();  // nothing selected: the clipboard stays
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));

    // The rows are selected in the order 5, 0, 2, but the copy lists them in row order. Each line
    // is converted to UTF-8 and ends with "\n", the last one too.
    auto* selection = box_.selectionModel();
    selection->select(box_.model()->index(5, 0), QItemSelectionModel::Select);
    selection->select(box_.model()->index(0, 0), QItemSelectionModel::Select);
    selection->select(box_.model()->index(2, 0), QItemSelectionModel::Select);
    box_.CopyAction->trigger();
    EXPECT_EQ(clipboard->text(), U("  Хліб житній                    1.00 A\n"
                                   "  ЇЖАЧОК шоколадний              1.00 A\n"
                                   "  хліб білий нарізний            1.00 A\n"));
}

TEST_F(TextFunctionsTest, KeysReachTheFunctionsWhileTheDisplayHasTheFocus) {
    // The window is shown, activated and focused, and the test waits for activation so that key
    // clicks reach the actions through their shortcuts.
    box_.show();
    box_.activateWindow();
    box_.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box_));
    ui_.choice_answer = {0, "138"};
    // Ctrl+G jumps to receipt 138 at row 3, and Ctrl+F then searches forward from row 3 to row 5.
    // F3 wraps to row 0 and Shift+F3 returns to row 5.
    QTest::keyClick(&box_, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Current(), 3);
    ui_.text_answer = "ХЛІБ";
    QTest::keyClick(&box_, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Current(), 5);
    QTest::keyClick(&box_, Qt::Key_F3);
    EXPECT_EQ(Current(), 0);
    QTest::keyClick(&box_, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Current(), 5);
    // Shift+Down extends the selection to rows 5 and 6, and Ctrl+C copies both lines.
    QTest::keyClick(&box_, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&box_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), U("  хліб білий нарізний            1.00 A\n"
                                                      "  000000140         30.04.2014  14:43\n"));
    EXPECT_TRUE(ui_.messages.empty());
    box_.hide();
}

TEST(TapePrintTest, PrintedLinesDropTrailingBlanksOnly) {
    // Only trailing blanks are dropped: blank-only lines become empty, while leading and inner
    // spaces stay.
    const std::vector<QString> printed =
        PrintedLines(Cp({"  Сума                          12.00                   ", "", "   ",
                         "  Молоко ультрапастеризоване середньог129.00 Вершкове масло 250г     "}));
    const std::vector<QString> expected = {
        U("  Сума                          12.00"), U(""), U(""),
        U("  Молоко ультрапастеризоване середньог129.00 Вершкове масло 250г")};
    EXPECT_EQ(printed, expected);
}

// The page width is the printable width in device pixels at the printer's resolution. Lines within
// kPrintColumns keep 10 pt. A 60-column line shrinks the font until it takes the width forty
// columns take at 10 pt, checked to within 90% and 101%. On a page narrower than that width, forty
// columns are made to fit the page.
TEST(TapePrintTest, FontShrinksOnlyForContentPastThe40thColumn) {
    EnsureApplication();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const qreal page = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const auto advance = [&printer](const QFont& font, const QString& text) {
        return QFontMetricsF(font, &printer).horizontalAdvance(text);
    };
    const QString forty(kPrintColumns, QLatin1Char('0'));
    const QString sixty = U("  ") + QString(58, QChar(0x0436));  // "ж", past column 40

    const QFont normal = TapePrintFont({forty, U("  Сума")}, page, printer);
    EXPECT_DOUBLE_EQ(normal.pointSizeF(), 10);
    const qreal tape_width = advance(normal, forty);
    ASSERT_LT(tape_width, page);

    // The widest line fits the width 40 columns take at the normal size.
    const QFont smaller = TapePrintFont({forty, sixty}, page, printer);
    EXPECT_LT(smaller.pointSizeF(), 10);
    EXPECT_LE(advance(smaller, sixty), tape_width * 1.01);
    EXPECT_GT(advance(smaller, sixty), tape_width * 0.9);

    // A page narrower than the tape: 40 columns fit the page.
    const QFont narrow = TapePrintFont({forty}, tape_width / 2, printer);
    EXPECT_LE(advance(narrow, forty), tape_width / 2 * 1.01);
}

// Decoding as Latin-1 keeps every byte as one character, so binary streams cannot break the match.
// The /Count of the /Pages object is read first. Otherwise each /Page object is counted; the \b
// keeps "/Pages" out because "s" continues the word.
int PdfPages(const std::string& pdf) {
    static const QRegularExpression count(
        QStringLiteral("/Type\\s*/Pages\\b[^>]*/Count\\s+(\\d+)"));
    const QRegularExpressionMatch match = count.match(QString::fromLatin1(pdf));
    if (match.hasMatch()) return match.captured(1).toInt();
    // The attribute order is the writer's; count the pages one by one otherwise.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The recording UI prints into print_file. One print is recorded, the file starts with %PDF, the
// eight lines fill one page, and no message is shown.
TEST_F(TextFunctionsTest, PrintsAllOrTheSelectedLinesAsPdfPages) {
    const auto file = folder_.path() / "print.pdf";
    ui_.print_file = file;
    box_.PrintAction->trigger();
    EXPECT_EQ(ui_.prints, 1);
    const std::string pdf = ReadFile(file);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(box_.Items().lines(), kLines);  // printing drops trailing blanks only on paper

    // One selected line is only the cursor: all lines print. Several: only they do.
    box_.SelectRow(3);
    EXPECT_EQ(box_.LinesToPrint(), kLines);
    box_.selectionModel()->select(box_.model()->index(6, 0), QItemSelectionModel::Select);
    EXPECT_EQ(box_.LinesToPrint(), (std::vector<std::string>{kLines[3], kLines[6]}));
    // The file is removed first so that the %PDF header read afterwards must come from the
    // preview's own write.
    std::filesystem::remove(file);
    box_.PreviewAction->trigger();
    EXPECT_EQ(ui_.previews, 1);
    EXPECT_EQ(ReadFile(file).rfind("%PDF", 0), 0u);
}

// Five hundred short lines need more than one page. The count WriteTapePdf returns must equal the
// page count found in the file.
TEST_F(TextFunctionsTest, ALongTapeFillsSeveralPages) {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) lines.push_back("  line " + std::to_string(i));
    const auto file = folder_.path() / "long.pdf";
    const int pages = WriteTapePdf(file, lines);
    EXPECT_GT(pages, 1);
    const std::string pdf = ReadFile(file);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(PdfPages(pdf), pages);
}

// A missing parent folder makes WriteTapePdf throw FileError. Through the print action the failure
// becomes one message, and no file is left at that path.
TEST_F(TextFunctionsTest, PrintFailureIsShownAndWritesNothing) {
    const auto blocked = folder_.path() / "no-such-folder" / "print.pdf";
    EXPECT_THROW(WriteTapePdf(blocked, kLines), FileError);
    ui_.print_file = blocked;
    box_.PrintAction->trigger();
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Не удалось напечатать документы!"});
    EXPECT_FALSE(std::filesystem::exists(blocked));
}

}  // namespace
}  // namespace tavrelo
