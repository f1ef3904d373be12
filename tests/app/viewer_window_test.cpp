/*
 * Tests the tape viewer opened from the main form: reading a tape XML file, rendering each
 * document type against golden text files, and reporting unreadable or malformed files. They also
 * cover saving as text, raw XML, JSON and CSV, jumping to whole documents, and the tape check
 * window with its copy and save. The fixture builds a Desktop around a RecordingUi, activates
 * Form3 and then clears the messages, so each test sees only its own. Open presets the file
 * answer, triggers N46 and returns whatever viewer Form3 holds. Rendered lines are compared with
 * the goldens after joining them with CR LF.
 */
#include "app/viewer_window.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollBar>
#include <algorithm>

#include "app/desktop.h"
#include "common/atomic_file.h"
#include "platform/qt/qt_text.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::EnsureApplication;
using testing::RecordingUi;
using testing::ScopedFolder;
using testing::U;

// TAVRELO_DATA_DIR is set at build time. kTape is the tape whose golden files sit beside it under
// matching names.
const std::filesystem::path kData = TAVRELO_DATA_DIR;
const std::filesystem::path kTape = kData / "tape-8-12.xml";

// Converts each Windows-1251 line to UTF-8 and ends every line with "\n", the last included, to
// match UTF-8 goldens and the clipboard text.
std::string Utf8Lines(const std::vector<std::string>& cp1251) {
    std::string out;
    for (const std::string& line : cp1251) out += Cp1251ToUtf8(line) + "\n";
    return out;
}

class ViewerWindowTest : public ::testing::Test {
  protected:
    // The folder is named after the running test. The Desktop is built only after
    // EnsureApplication, and messages left by FormActivate are cleared.
    ViewerWindowTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        EnsureApplication();
        desktop_ = std::make_unique<Desktop>(ui_);
        desktop_->Form3().FormActivate();
        ui_.messages.clear();
    }

    // The menu item with the operator choosing `path` (or cancelling).
    ViewerWindow* Open(std::optional<std::filesystem::path> path) {
        ui_.open_answer = std::move(path);
        desktop_->Form3().N46->trigger();
        return desktop_->Form3().Viewer();
    }
    // A successful open must leave a visible viewer and no message.
    ViewerWindow& OpenTape(const std::filesystem::path& path = kTape) {
        ViewerWindow* viewer = Open(path);
        EXPECT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(ui_.messages.empty());
        return *viewer;
    }
    // Writes the bytes into the test folder through the atomic writer and returns the full path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path = folder_.path() / name;
        WriteFileAtomically(path, bytes);
        return path;
    }

    ScopedFolder folder_;
    RecordingUi ui_;
    std::unique_ptr<Desktop> desktop_;
};

// Opening a tape needs no connection: N46 stays enabled while N2's menu is disabled. The selector
// offers four document types and starts at item 2, the view that matches the whole-tape golden.
TEST_F(ViewerWindowTest, MenuItemOpensATapeWithoutAConnection) {
    TForm3& main = desktop_->Form3();
    EXPECT_EQ(main.N46->text(), U("Открыть файл ленты..."));
    EXPECT_FALSE(main.IsConnected());
    EXPECT_TRUE(main.N46->isEnabled());
    EXPECT_FALSE(main.N2->menuAction()->isEnabled());

    ViewerWindow& viewer = OpenTape();
    EXPECT_EQ(ui_.open_filters, std::vector<std::string>{"*.xml"});
    EXPECT_EQ(viewer.ComboBox1->count(), 4);
    EXPECT_EQ(viewer.ComboBox1->itemText(0), U("Z-отчет"));
    EXPECT_EQ(viewer.ComboBox1->itemText(3), U("Внес./Изъят."));
    EXPECT_EQ(viewer.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(viewer.SaveButton->text(), U("Сохранить"));
    EXPECT_EQ(viewer.AuditButton->text(), U("Проверка ленты"));
    EXPECT_TRUE(viewer.windowTitle().contains(U("tape-8-12.xml")));
    // The same text the request window shows for these documents.
    EXPECT_EQ(JoinLines(viewer.ListBox2->Items().lines(), "\r\n"),
              ReadFile(kData / "tape-8-12.all.txt"));
}

// A Cyrillic name must survive into the title and into Label2 as the full path. The open failure
// names the Cyrillic path in full.
TEST_F(ViewerWindowTest, CyrillicFileNamesAreShownAndReported) {
    const auto tape = Write("лента 8-12.xml", ReadFile(kTape));
    ViewerWindow& viewer = OpenTape(tape);
    EXPECT_TRUE(viewer.windowTitle().endsWith(U("лента 8-12.xml")));
    EXPECT_EQ(viewer.Label2->text(), QString::fromStdString(tape.string()));
    ui_.messages.clear();
    Open(folder_.path() / "нет такого.xml");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0],
              "Не удалось прочитать файл " + (folder_.path() / "нет такого.xml").string() + "!");
}

// Item 2 comes last, so the display ends on the default whole-tape view; item 3 maps to the cash
// golden.
TEST_F(ViewerWindowTest, SelectorRendersEachDocumentType) {
    ViewerWindow& viewer = OpenTape();
    const struct {
        int item;
        const char* golden;
    } cases[] = {{0, "tape-8-12.z.txt"},
                 {1, "tape-8-12.check.txt"},
                 {3, "tape-8-12.cash.txt"},
                 {2, "tape-8-12.all.txt"}};
    for (const auto& c : cases) {
        viewer.ComboBox1->setCurrentIndex(c.item);
        EXPECT_EQ(JoinLines(viewer.ListBox2->Items().lines(), "\r\n"), ReadFile(kData / c.golden))
            << c.golden;
    }
}

TEST_F(ViewerWindowTest, CancelledDialogOpensNothing) {
    // A cancelled dialog leaves no viewer in Form3 and shows no message.
    EXPECT_EQ(Open(std::nullopt), nullptr);
    EXPECT_TRUE(ui_.messages.empty());
}

// Both a missing file and a directory named like a tape fail to read and are reported by path. Any
// viewer that exists stays hidden.
TEST_F(ViewerWindowTest, UnreadableFilesAreReportedAndNothingIsShown) {
    const std::filesystem::path missing = folder_.path() / "missing.xml";
    const std::filesystem::path folder = folder_.path() / "folder.xml";
    std::filesystem::create_directory(folder);
    for (const auto& path : {missing, folder}) {
        ui_.messages.clear();
        ViewerWindow* viewer = Open(path);
        ASSERT_EQ(ui_.messages.size(), 1u) << path;
        EXPECT_EQ(ui_.messages[0], "Не удалось прочитать файл " + path.string() + "!");
        EXPECT_TRUE(viewer == nullptr || !viewer->isVisible());
    }
}

// A truncated file, an empty one, plain text, malformed XML and a non-numeric value each give one
// message that starts with the structure-failure text and contains the path.
TEST_F(ViewerWindowTest, MalformedOrNonNumericXmlIsReportedAndTheShownTapeStays) {
    const std::filesystem::path cases[] = {
        Write("cut.xml", ReadFile(kTape).substr(0, 400)),
        Write("empty.xml", ""),
        Write("text.xml", "not xml at all"),
        std::filesystem::path(TAVRELO_TEST_DATA_DIR) / "export" / "malformed.xml",
        std::filesystem::path(TAVRELO_TEST_DATA_DIR) / "export" / "not-a-number.xml",
    };
    for (const auto& path : cases) {
        ui_.messages.clear();
        ViewerWindow* viewer = Open(path);
        ASSERT_EQ(ui_.messages.size(), 1u) << path;
        EXPECT_EQ(
            ui_.messages[0].rfind("Непредвиденный сбой в структуре получаемой информации!", 0), 0u);
        EXPECT_NE(ui_.messages[0].find(path.string()), std::string::npos);
        EXPECT_TRUE(viewer == nullptr || !viewer->isVisible());
    }

    // After a good tape is shown, a failing open must leave both the shown lines and FileName
    // untouched.
    ui_.messages.clear();
    ViewerWindow& viewer = OpenTape();
    const std::vector<std::string> shown = viewer.ListBox2->Items().lines();
    Open(cases[0]);
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(viewer.ListBox2->Items().lines(), shown);
    EXPECT_EQ(viewer.FileName(), kTape);
}

TEST_F(ViewerWindowTest, RenderErrorsGoToTheErrorLogAndTheOtherDocumentsShow) {
    // The item's tax group "x" stops its receipt where it stands; the Z-reports follow.
    std::string xml = ReadFile(kTape);
    // Only the first TX="1" is replaced. Its receipt stops at the bad item, the error is written
    // to error.log in the test folder, and later documents such as Z-report 52 still render.
    const std::size_t at = xml.find("TX=\"1\"");
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, 6, "TX=\"x\"");
    ViewerWindow& viewer = OpenTape(Write("bad-tax.xml", xml));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "error.log"));
    EXPECT_FALSE(ReadFile(folder_.path() / "error.log").empty());
    const std::string shown = Utf8Lines(viewer.ListBox2->Items().lines());
    EXPECT_NE(shown.find("Z-звіт N 52"), std::string::npos);
    const std::string whole = ReadFile(kData / "tape-8-12.all.txt");
    const auto whole_lines = static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n'));
    EXPECT_LT(viewer.ListBox2->Items().lines().size(), whole_lines);
}

// Each button asks for one file with the filter "*.suffix" and the matching default suffix. The
// file written must equal its golden; the raw XML must equal the tape file byte for byte.
TEST_F(ViewerWindowTest, SavesTextRawXmlAndExports) {
    ViewerWindow& viewer = OpenTape();
    const struct {
        QPushButton* button;
        const char* name;
        const char* suffix;
        std::string expected;
    } cases[] = {
        {viewer.SaveButton, "tape", "txt", ReadFile(kData / "tape-8-12.all.txt")},
        {viewer.SaveXmlButton, "raw", "xml", ReadFile(kTape)},
        {viewer.JsonButton, "tape", "json", ReadFile(kData / "tape-8-12.json")},
        {viewer.CsvButton, "tape", "csv", ReadFile(kData / "tape-8-12.csv")},
    };
    for (const auto& c : cases) {
        ui_.save_requests.clear();
        // Typed without extension: the dialog's default one is added.
        ui_.save_answer = folder_.path() / c.name;
        c.button->click();
        ASSERT_EQ(ui_.save_requests.size(), 1u);
        EXPECT_EQ(ui_.save_requests[0].filter, std::string("*.") + c.suffix);
        EXPECT_EQ(ui_.save_requests[0].default_suffix, c.suffix);
        const auto path = folder_.path() / (std::string(c.name) + "." + c.suffix);
        EXPECT_EQ(ReadFile(path), c.expected) << c.suffix;
    }
    EXPECT_TRUE(ui_.messages.empty());

    // Cancelled: nothing written.
    ui_.save_answer.reset();
    // The earlier text file is removed so that its absence after the cancelled save proves nothing
    // was written.
    std::filesystem::remove(folder_.path() / "tape.txt");
    viewer.SaveButton->click();
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "tape.txt"));
}

// A missing folder makes each of the four buttons report one write failure, and no file appears.
TEST_F(ViewerWindowTest, WriteFailureIsReportedAndLeavesTheOldFile) {
    ViewerWindow& viewer = OpenTape();
    const auto blocked = folder_.path() / "no-such-folder" / "tape.txt";
    ui_.save_answer = blocked;
    for (QPushButton* button :
         {viewer.SaveButton, viewer.SaveXmlButton, viewer.JsonButton, viewer.CsvButton}) {
        ui_.messages.clear();
        button->click();
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].rfind("Не удалось записать файл ", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(blocked));

    // A file in the way stays whole: the replacement is atomic.
    const auto kept = Write("kept.txt", "previous");
    // Removing owner write permission from the folder keeps the atomic writer from creating its
    // replacement beside kept.txt. The permission is restored before the checks so the folder can
    // still be cleaned up.
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    ui_.save_answer = kept;
    ui_.messages.clear();
    viewer.SaveButton->click();
    std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // A process running as root ignores permission bits and the write would succeed, so the checks
    // run only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ReadFile(kept), "previous");
    }
}

// No audit window exists before the first audit. Its findings must match the audit golden,
// converted to UTF-8 lines.
TEST_F(ViewerWindowTest, AuditShowsItsFindingsInAWindow) {
    ViewerWindow& viewer = OpenTape();
    EXPECT_EQ(viewer.AuditWindow(), nullptr);
    viewer.AuditButton->click();
    ASSERT_NE(viewer.AuditWindow(), nullptr);
    EXPECT_TRUE(viewer.AuditWindow()->isVisible());
    EXPECT_TRUE(viewer.AuditWindow()->windowTitle().startsWith(U("Проверка ленты")));
    EXPECT_EQ(
        Utf8Lines(viewer.AuditWindow()->ListBox1->Items().lines()),
        ReadFile(std::filesystem::path(TAVRELO_TEST_DATA_DIR) / "audit" / "tape-8-12.audit.txt"));

    // A clean tape gives no warning; the same window shows the new result.
    ui_.open_answer = std::filesystem::path(TAVRELO_TEST_DATA_DIR) / "audit" / "clean-shift.xml";
    desktop_->Form3().N46->trigger();
    EXPECT_FALSE(viewer.AuditWindow()->isVisible());
    viewer.AuditButton->click();
    EXPECT_TRUE(viewer.AuditWindow()->isVisible());
    const std::string clean = Utf8Lines(viewer.AuditWindow()->ListBox1->Items().lines());
    EXPECT_EQ(clean.find("Предупреждение"), std::string::npos);
    EXPECT_EQ(clean, "Проверено документов: 5. Предупреждений нет.\n");
    viewer.AuditWindow()->close();
}

TEST_F(ViewerWindowTest, TapeCheckWindowStandsOverTheViewerWithEveryFindingWhole) {
    ViewerWindow& viewer = OpenTape();
    viewer.AuditButton->click();
    LinesWindow& audit = *viewer.AuditWindow();
    // Several rounds of event processing let the window be placed before its centre is compared
    // with the viewer's, within one pixel.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QPoint off = audit.frameGeometry().center() - viewer.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 1) << off.x() << "," << off.y();

    // Resizable, and each finding can be scrolled to its end: the widest is wider than the
    // window.
    EXPECT_LT(audit.minimumSize().width(), audit.maximumSize().width());
    EXPECT_LT(audit.minimumSize().height(), audit.maximumSize().height());
    audit.resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_EQ(audit.size(), QSize(500, 300));
    LineListBox& list = *audit.ListBox1;
    const std::vector<std::string> findings = list.Items().lines();
    const QFontMetrics metrics(list.font());
    // The widest finding in pixels must exceed the viewport, and scroll range plus viewport width
    // must cover it, so every line's end can be reached.
    int widest = 0;
    for (const std::string& line : findings) {
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(line)));
    }
    ASSERT_GT(widest, list.viewport()->width());
    EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(), widest);

    // Copied and saved whole: Windows-1251, CR LF.
    EXPECT_EQ(audit.CopyButton->text(), U("Копировать"));
    // Copy puts UTF-8 lines, each ending in "\n", on the clipboard. Save writes the Windows-1251
    // lines joined with CR LF into a .txt file.
    audit.CopyButton->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Utf8Lines(findings));
    ui_.save_answer = folder_.path() / "findings";
    audit.SaveButton->click();
    ASSERT_EQ(ui_.save_requests.size(), 1u);
    EXPECT_EQ(ui_.save_requests[0].filter, "*.txt");
    EXPECT_EQ(ReadFile(folder_.path() / "findings.txt"), JoinLines(findings, "\r\n"));
    // Saving into a missing folder gives exactly one message naming the chosen path.
    ui_.save_answer = folder_.path() / "no-such-folder" / "findings.txt";
    audit.SaveButton->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Не удалось записать файл " + ui_.save_answer->string() + "!");
    audit.close();
}

TEST_F(ViewerWindowTest, JumpsToTheWholeDocumentOfANumber) {
    ViewerWindow& viewer = OpenTape();
    LineListBox& display = *viewer.ListBox2;
    // The header line is the first line of every document, so it marks where each document starts.
    const std::string header = Utf8ToCp1251("          ДП \"Компанія KERVA\"");
    // DI 8 is the receipt numbered 138, DI 9 the Z-report 52; then again with Z-reports only.
    const struct {
        int type;
        int item;
        const char* number;
        const char* shown;
    } cases[] = {{2, 2, "8", "  000000138"},
                 {2, 2, "9", "           Z-звіт N 52"},
                 {2, 0, "138", "  000000138"},
                 {2, 1, "52", "           Z-звіт N 52"},
                 {0, 2, "9", "           Z-звіт N 52"},
                 {0, 1, "53", "           Z-звіт N 53"}};
    for (const auto& c : cases) {
        viewer.ComboBox1->setCurrentIndex(c.type);
        ui_.choice_answer = {c.item, c.number};
        display.JumpAction->trigger();
        const auto& lines = display.Items().lines();
        const std::vector<int> rows = display.SelectedRows();
        ASSERT_FALSE(rows.empty()) << c.number;
        // One whole document: from its header to the line before the next one.
        EXPECT_EQ(lines[static_cast<std::size_t>(rows.front())], header) << c.number;
        // The selected rows must form one unbroken run, starting at a header and ending just
        // before the next header or at the last line.
        EXPECT_EQ(rows.back() - rows.front() + 1, static_cast<int>(rows.size()));
        EXPECT_TRUE(rows.back() + 1 == static_cast<int>(lines.size()) ||
                    lines[static_cast<std::size_t>(rows.back() + 1)] == header);
        // Exactly one line in the run starts with the expected text, so the jump selected the
        // document that holds the number and not a neighbour.
        EXPECT_EQ(
            std::count_if(
                rows.begin(), rows.end(),
                [&](int row) {
                    return Cp1251ToUtf8(lines[static_cast<std::size_t>(row)]).starts_with(c.shown);
                }),
            1)
            << c.number;
        EXPECT_EQ(display.currentIndex().row(), rows.front());
    }
    EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace tavrelo
