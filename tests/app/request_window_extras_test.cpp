#include <gtest/gtest.h>

#include <QScrollBar>
#include <algorithm>

#include "app/desktop.h"
#include "app/request_window.h"
#include "common/atomic_file.h"
#include "connected_desktop.h"
#include "register/register_server.h"
#include "register/tape.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::U;

constexpr char kNothingToSave[] = "Нет полностью полученных данных для сохранения!";

// The request window's context menu: raw XML and the display's reading functions.
class RequestWindowExtrasTest : public testing::RequestWindowFixture {};

TEST_F(RequestWindowExtrasTest, SavesTheRawXmlByteForByteAsTempXml) {
    StartConnected();
    EXPECT_EQ(form().SaveXmlAction->text(), U("Сохранить XML..."));
    EXPECT_TRUE(form().ListBox2->actions().contains(form().SaveXmlAction));
    EXPECT_EQ(form().ListBox2->contextMenuPolicy(), Qt::ActionsContextMenu);

    form().SaveXmlAction->trigger();  // nothing retrieved yet
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNothingToSave});
    EXPECT_TRUE(ui_.save_requests.empty());

    ui_.messages.clear();
    RequestNumbers("8", "12");
    ui_.save_answer = folder_.path() / "archive";
    form().SaveXmlAction->trigger();
    ASSERT_EQ(ui_.save_requests.size(), 1u);
    EXPECT_EQ(ui_.save_requests[0].filter, "*.xml");
    const std::string temp = ReadFile(folder_.path() / "temp.xml");
    EXPECT_GT(temp.size(), 1000u);
    EXPECT_EQ(ReadFile(folder_.path() / "archive.xml"), temp);
    EXPECT_TRUE(ui_.messages.empty());

    // The saved file opens in the viewer with the text the request window shows.
    ui_.open_answer = folder_.path() / "archive.xml";
    desktop_->Form3().N46->trigger();
    ASSERT_NE(desktop_->Form3().Viewer(), nullptr);
    EXPECT_EQ(desktop_->Form3().Viewer()->ListBox2->Items().lines(),
              form().ListBox2->Items().lines());

    ui_.save_answer = folder_.path() / "missing" / "archive.xml";
    form().SaveXmlAction->trigger();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Не удалось записать файл " + ui_.save_answer->string() + "!");
}

TEST_F(RequestWindowExtrasTest, ABrokenRetrievalHasNoXmlToSave) {
    RegisterOptions options;
    options.faults.close_at_request = 2;
    StartConnected(std::move(options));
    RequestNumbers("8", "12");
    ui_.messages.clear();
    ui_.save_answer = folder_.path() / "broken.xml";
    form().SaveXmlAction->trigger();
    EXPECT_EQ(ui_.messages, std::vector<std::string>{kNothingToSave});
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "broken.xml"));
}

// The rows of the document that shows `row`: from its header (the company line) to the line
// before the next header, or to the last tape line (the failure lines after it have no margin).
std::vector<int> DocumentRowsAround(const std::vector<std::string>& lines, int row) {
    const std::string header = Utf8ToCp1251("          ДП \"Компанія KERVA\"");
    const auto at = [&lines](int r) -> const std::string& {
        return lines[static_cast<std::size_t>(r)];
    };
    int first = row;
    while (first > 0 && at(first) != header) --first;
    int end = row + 1;
    while (end < static_cast<int>(lines.size()) && at(end) != header && at(end).starts_with("  ")) {
        ++end;
    }
    std::vector<int> rows;
    for (int r = first; r < end; ++r) rows.push_back(r);
    return rows;
}

class DisplayJumpTest : public testing::RequestWindowFixture {
  protected:
    LineListBox& display() { return *form().ListBox2; }
    int RowOf(const char* utf8_start) {
        const auto& lines = display().Items().lines();
        for (std::size_t row = 0; row < lines.size(); ++row) {
            if (Cp1251ToUtf8(lines[row]).rfind(utf8_start, 0) == 0) return static_cast<int>(row);
        }
        return -1;
    }
    // Go-to with the operator's answer; the document showing `number_line` must then be
    // selected, its header current and at the top of the display.
    void ExpectJumpShows(int item, const char* number, const char* number_line) {
        ui_.messages.clear();
        ui_.choice_answer = {item, number};
        display().JumpAction->trigger();
        EXPECT_TRUE(ui_.messages.empty()) << number;
        const int row = RowOf(number_line);
        ASSERT_GE(row, 0) << number_line;
        const std::vector<int> expected = DocumentRowsAround(display().Items().lines(), row);
        EXPECT_EQ(display().SelectedRows(), expected) << number;
        ASSERT_TRUE(display().currentIndex().isValid());
        EXPECT_EQ(display().currentIndex().row(), expected.front()) << number;
        EXPECT_EQ(display().indexAt(QPoint(2, 2)).row(), expected.front()) << number;
    }
};

TEST_F(DisplayJumpTest, FindsAndGoesToTheStartOfEachDocument) {
    StartConnected();
    RequestNumbers("8", "12");
    EXPECT_EQ(display().selectionMode(), QAbstractItemView::ExtendedSelection);
    ui_.text_answer = "z-ЗВІТ n 53";
    display().FindAction->trigger();
    ASSERT_TRUE(display().currentIndex().isValid());
    EXPECT_EQ(
        Cp1251ToUtf8(
            display().Items().lines()[static_cast<std::size_t>(display().currentIndex().row())]),
        "           Z-звіт N 53");
    ExpectJumpShows(2, "10", "  000000140");  // DI 10: the receipt numbered 140
    ExpectJumpShows(0, "140", "  000000140");
    ExpectJumpShows(1, "53", "           Z-звіт N 53");
    ExpectJumpShows(2, "9", "           Z-звіт N 52");
}

TEST_F(DisplayJumpTest, FindsTheShownDocumentsAfterARequestBrokeOff) {
    StartConnected();
    RequestNumbers("8", "12");
    const std::size_t shown = display().Items().lines().size();
    // The register goes away: the next request loses the connection and breaks off, the
    // display keeps the documents and gets the two lines of the failure.
    server_->Stop();
    RequestNumbers("8", "12");
    ASSERT_EQ(display().Items().lines().size(), shown + 2);
    EXPECT_NE(
        std::find(ui_.messages.begin(), ui_.messages.end(), "Ошибка! Потеряно соединение TCP/IP!"),
        ui_.messages.end());
    form().show();
    ExpectJumpShows(2, "9", "           Z-звіт N 52");
    ExpectJumpShows(2, "8", "  000000138");
}

TEST_F(DisplayJumpTest, NewTextStartsAtItsFirstLine) {
    StartConnected();
    RequestNumbers("8", "12");
    display().scrollToBottom();
    QCoreApplication::processEvents();
    ASSERT_GT(display().verticalScrollBar()->value(), 0);
    ui_.choice_answer = {0, "140"};
    display().JumpAction->trigger();
    RequestNumbers("10", "12");
    QCoreApplication::processEvents();
    EXPECT_EQ(display().verticalScrollBar()->value(), 0);
    EXPECT_EQ(display().indexAt(QPoint(2, 2)).row(), 0);
    EXPECT_TRUE(display().SelectedRows().empty());
}

}  // namespace
}  // namespace tavrelo
