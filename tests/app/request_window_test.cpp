/*
 * Tests the request window (TForm53) against a register emulator serving the sample tape of
 * documents 8 to 12. Each test connects through the fixture, fills the number or date edits, picks
 * a type in ComboBox1 and presses a button. It then compares ListBox2, the rendered display, with
 * what ParseResponse and RenderDocuments make of the same XML, and ListBox1 with the raw
 * documents. Hooks on the recording UI (on_pump, on_message, save_answer) watch the progress
 * window, messages and save dialogs while a request runs. The last test checks that the progress
 * window is painted before the first block request leaves.
 */
#include "app/request_window.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "app/desktop.h"
#include "common/atomic_file.h"
#include "connected_desktop.h"
#include "model/vocabulary.h"
#include "platform/net/posix_stream_socket.h"
#include "platform/xml/parse_response.h"
#include "register/register_server.h"
#include "register/tape.h"
#include "render/render_documents.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::U;

// Kept in UTF-8, so they are compared with DisplayUtf8, never with the raw Display bytes. The two
// failure lines are what a failed request appends to the display instead of raising a message;
// kLost is the message reported when the connection drops.
constexpr char kFailureLine1[] = "Непредвиденный сбой в структуре получаемой информации!";
constexpr char kFailureLine2[] = "Попробуйте выбрать другой диапазон номеров или дат!";
constexpr char kLost[] = "Ошибка! Потеряно соединение TCP/IP!";

// TAVRELO_DATA_DIR comes from the build; the tape holds documents 8 to 12, which most tests
// request.
const std::filesystem::path kTape = std::filesystem::path(TAVRELO_DATA_DIR) / "tape-8-12.xml";

// The tape text as the core renders it for the given selection, without any window.
std::vector<std::string> RenderedTape(const std::string& xml, int selector) {
    // A fresh model and control state per call, so nothing from an earlier parse leaks into the
    // expected lines; the tests pass selector 2, the window's default type index checked in
    // LayoutAndDefaults.
    rq model;
    control state;
    ParseResponse(xml, model, state);
    std::vector<std::string> lines;
    RenderDocuments(model, selector, lines);
    return lines;
}

class RequestWindowTest : public testing::RequestWindowFixture {
  protected:
    // Lines as the list box stores them, in Windows-1251 bytes; use DisplayUtf8 when comparing
    // with the UTF-8 constants.
    std::vector<std::string> Display() { return form().ListBox2->Items().lines(); }
    std::vector<std::string> DisplayUtf8() {
        std::vector<std::string> out;
        for (const auto& line : Display()) out.push_back(Cp1251ToUtf8(line));
        return out;
    }
};

TEST_F(RequestWindowTest, LayoutAndDefaults) {
    StartConnected();
    TForm53& f = form();
    EXPECT_EQ(f.windowTitle(), U("Форма запроса и отображения данных"));
    EXPECT_EQ(f.size(), QSize(833, 638));
    EXPECT_EQ(f.ListBox2->size(), QSize(473, 569));
    EXPECT_FALSE(f.ListBox1->isVisible());
    // ListBox1 stays hidden under ListBox2 with the same geometry; it holds the raw XML lines
    // behind the display.
    EXPECT_EQ(f.ListBox1->geometry(), f.ListBox2->geometry());
    EXPECT_EQ(f.ComboBox1->count(), 4);
    EXPECT_EQ(f.ComboBox1->itemText(3), U("Внес./Изъят."));
    EXPECT_EQ(f.ItemIndex(), 2);
    EXPECT_EQ(f.Edit3->text(), U("582039"));
    EXPECT_EQ(f.Edit1->text(), U("1"));
    EXPECT_EQ(f.Edit2->text(), U("1"));
    EXPECT_EQ(f.GroupBox1->title(), U("по номерам"));
    EXPECT_EQ(f.GroupBox2->title(), U("по датам"));
    EXPECT_EQ(f.Button5->text(), U("Вернуть номера"));
    EXPECT_EQ(f.Edit4->toolTip(), U("дд.мм.гг"));
    EXPECT_EQ(f.Edit7->toolTip(), U("чч:мм"));
    EXPECT_EQ(f.Edit6->text(), U("00:00"));
    // The display lengths follow the input masks: 8 characters for dd.mm.yy, 5 for hh:mm.
    EXPECT_EQ(f.Edit5->displayText().size(), 8);
    EXPECT_EQ(f.Edit7->displayText().size(), 5);
    EXPECT_EQ(f.Edit4->displayText().left(3), U("01."));
    EXPECT_EQ(f.SaveDialog1.DefaultExt, "txt");
}

TEST_F(RequestWindowTest, ByNumbersShowsWhatTheCoreRendersForTheTape) {
    StartConnected();
    std::vector<std::string> progress;
    bool hidden_meanwhile = true;
    // Runs at each message pump during the request; it records nothing until the progress window
    // (Form4) is up. Each recorded pump also checks that the request window is hidden meanwhile.
    ui_.on_pump = [&] {
        TForm4& p = desktop_->Form4();
        if (!p.isVisible()) return;
        hidden_meanwhile = hidden_meanwhile && !form().isVisible();
        progress.push_back(p.Label2->text().toStdString());
        EXPECT_EQ(p.windowTitle(), U("ВНИМАНИЕ!!!!"));
        EXPECT_EQ(p.Label1->text(), U("ИДЁТ ЗАГРУЗКА ДАННЫХ...."));
    };
    RequestNumbers("8", "12");
    EXPECT_TRUE(ui_.messages.empty());
    const std::string tape = ReadFile(kTape);
    const std::vector<std::string> expected = RenderedTape(tape, 2);
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(Display(), expected);
    // The documents arrive byte for byte, and temp.xml holds the same lines.
    const auto& xml = form().ListBox1->Items().lines();
    ASSERT_EQ(xml.size(), 8u);
    EXPECT_EQ(xml[1], "<RQ V=\"1\">");
    EXPECT_EQ(xml[2], server_->tape().documents()[0].text);
    EXPECT_EQ(xml[7], "</RQ>");
    // temp.xml is written with CRLF line ends, so it is compared with the lines joined the same
    // way.
    EXPECT_EQ(ReadFile(folder_.path() / "temp.xml"), JoinLines(xml, "\r\n"));
    EXPECT_TRUE(hidden_meanwhile);
    // One entry per recorded pump. The two checked entries fit (n − 8) / 5 over the five
    // documents: 8 gives 0.00% and 11 gives (11 − 8) / 5 = 60.00%.
    ASSERT_EQ(progress.size(), 5u);
    EXPECT_EQ(progress[1], "0.00%     8");  // pumped before document 9: the text after 8
    EXPECT_EQ(progress[4], "60.00%     11");
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(desktop_->Form4().isVisible());
    // Label2 is cleared once the request ends, so the next request starts with no old progress
    // text.
    EXPECT_TRUE(desktop_->Form4().Label2->text().isEmpty());
}

TEST_F(RequestWindowTest, SavedDisplayIsWhatTheCliRendersFromTempXml) {
    StartConnected();
    RequestNumbers("8", "12");
    ui_.save_answer = folder_.path() / "window.txt";
    form().Button3->click();
    // Runs the command-line tool over the temp.xml the window wrote; single quotes keep the folder
    // path as one shell word.
    const std::string command = std::string("'") + TAVRELO_CLI + "' render '" +
                                (folder_.path() / "temp.xml").string() + "' --output '" +
                                (folder_.path() / "cli.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string saved = ReadFile(folder_.path() / "window.txt");
    ASSERT_GT(saved.size(), 500u);
    EXPECT_EQ(saved, ReadFile(folder_.path() / "cli.txt"));
}

TEST_F(RequestWindowTest, TypeChangeFillsTheRememberedRanges) {
    StartConnected();
    // With no request made yet, the Z-report type has no remembered range and fills both edits
    // with 0, which the start-number check then rejects.
    form().ComboBox1->setCurrentIndex(0);  // "Z-отчет" before any request
    EXPECT_EQ(form().Edit1->text(), U("0"));
    EXPECT_EQ(form().Edit2->text(), U("0"));
    form().Button1->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Началный номер должен быть >0!");

    form().ComboBox1->setCurrentIndex(2);
    RequestNumbers("8", "12");
    const rq& model = form().Model();
    ASSERT_GT(model.zvit_no_min(), 0);
    ASSERT_GT(model.check_no_min(), 0);
    // After a request, switching type fills the edits from the model: type 1 takes the receipt
    // range, type 0 the Z-report range, which is 52 to 54 for this tape.
    form().ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form().Edit1->text().toInt(), model.check_no_min());
    EXPECT_EQ(form().Edit2->text().toInt(), model.check_no_max());
    form().ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(form().Edit1->text(), U("52"));
    EXPECT_EQ(form().Edit2->text(), U("54"));
}

TEST_F(RequestWindowTest, NumberChecksKeepTheDisplay) {
    StartConnected();
    RequestNumbers("8", "8");
    const auto before = Display();
    const auto xml_before = form().ListBox1->Items().lines();
    // Both requests are refused by the number checks, one message each; neither list box may
    // change.
    RequestNumbers("0", "5");
    RequestNumbers("5", "4");
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0], "Началный номер должен быть >0!");
    EXPECT_EQ(ui_.messages[1], "Конечный номер должен быть не меньше начального!");
    EXPECT_EQ(Display(), before);
    EXPECT_EQ(form().ListBox1->Items().lines(), xml_before);
    EXPECT_TRUE(form().isVisible());
}

TEST_F(RequestWindowTest, LettersInANumberEditAppendTheCatchAllLines) {
    StartConnected();
    RequestNumbers("8", "8");
    const auto before = DisplayUtf8();
    // "8a" passes the number checks without a message, but the request fails and appends exactly
    // the two failure lines to the previous display instead of replacing it.
    RequestNumbers("8a", "9");
    EXPECT_TRUE(ui_.messages.empty());
    auto after = DisplayUtf8();
    ASSERT_EQ(after.size(), before.size() + 2);
    EXPECT_EQ(after[after.size() - 2], kFailureLine1);
    EXPECT_EQ(after.back(), kFailureLine2);
    EXPECT_TRUE(form().isVisible());
    EXPECT_FALSE(desktop_->Form4().isVisible());
}

TEST_F(RequestWindowTest, ByDatesFetchesTheRangeTheRegisterNames) {
    StartConnected();
    form().Edit4->setText(QStringLiteral("30.04.14"));
    form().Edit6->setText(QStringLiteral("14:44"));
    form().Edit5->setText(QStringLiteral("05.05.14"));
    form().Edit7->setText(QStringLiteral("23:59"));
    form().Button4->click();
    EXPECT_TRUE(ui_.messages.empty());
    // Documents 10 to 12 are the ones stamped from 14:44 on.
    const auto& xml = form().ListBox1->Items().lines();
    ASSERT_EQ(xml.size(), 6u);
    EXPECT_EQ(xml[2], server_->tape().documents()[2].text);
    // Drops the two leading lines and the closing tag; FrameTape wraps the three documents again
    // so RenderedTape can parse them.
    const std::vector<std::string> docs(xml.begin() + 2, xml.end() - 1);
    EXPECT_EQ(Display(), RenderedTape(FrameTape(docs), 2));
    // The range the register named is remembered as the receipt range, which the walk then
    // widens by the receipt numbers it reads (140 here).
    form().ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form().Edit1->text(), U("10"));
    EXPECT_EQ(form().Edit2->text(), U("140"));
}

TEST_F(RequestWindowTest, EndDateBeforeStartDateShowsTheErrorLine) {
    StartConnected();
    RequestNumbers("8", "8");
    // Two-digit years; the window shows the date-order message, and the display is replaced by a
    // single error line reported by the register.
    form().Edit4->setText(QStringLiteral("31.12.99"));
    form().Edit5->setText(QStringLiteral("01.01.00"));
    form().Button4->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Конечная дата должна быть не меньше начальной!");
    ASSERT_EQ(Display().size(), 1u);
    EXPECT_TRUE(DisplayUtf8()[0].starts_with("РРО вернул ошибку:  "));
    EXPECT_TRUE(DisplayUtf8()[0].ends_with(" !"));
}

TEST_F(RequestWindowTest, UnfilledDateEditReachesTheCatchAll) {
    StartConnected();
    // An edit left unfilled raises no message: the request fails and the display holds just the
    // two failure lines.
    form().Edit5->setText(QStringLiteral("05.05"));
    form().Button4->click();
    EXPECT_TRUE(ui_.messages.empty());
    ASSERT_EQ(Display().size(), 2u);
    EXPECT_EQ(DisplayUtf8()[0], kFailureLine1);
}

TEST_F(RequestWindowTest, ReturnNumbersThenTypeChange) {
    StartConnected();
    form().Edit4->setText(QStringLiteral("30.04.14"));
    form().Edit6->setText(QStringLiteral("00:00"));
    form().Edit5->setText(QStringLiteral("05.05.14"));
    form().Edit7->setText(QStringLiteral("23:59"));
    // Button5 asks the register for the numbers of the date range and puts them in Edit1 and Edit2
    // (8 and 12 here) without showing the progress window.
    form().Button5->click();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(form().Edit1->text(), U("8"));
    EXPECT_EQ(form().Edit2->text(), U("12"));
    EXPECT_FALSE(desktop_->Form4().isVisible());
    form().Edit1->setText(QStringLiteral("1"));
    form().Edit2->setText(QStringLiteral("1"));
    // Switching to type 3 restores the range Button5 fetched, overwriting the 1 and 1 typed over
    // it.
    form().ComboBox1->setCurrentIndex(3);
    EXPECT_EQ(form().Edit1->text(), U("8"));
    EXPECT_EQ(form().Edit2->text(), U("12"));
}

TEST_F(RequestWindowTest, ReturnNumbersErrorReachesTheApplicationDisplay) {
    StartConnected();
    // An incomplete date makes Button5 report through the application's message display; Edit1
    // keeps its default.
    form().Edit4->setText(QStringLiteral("01.0"));
    form().Button5->click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_FALSE(ui_.messages[0].empty());
    EXPECT_EQ(form().Edit1->text(), U("1"));
    // The program goes on: the next command works.
    form().Edit4->setText(QStringLiteral("30.04.14"));
    form().Edit5->setText(QStringLiteral("05.05.14"));
    form().Edit7->setText(QStringLiteral("23:59"));
    form().Button5->click();
    // The second click adds no message and fetches the range, so the earlier error left the window
    // usable.
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(form().Edit1->text(), U("8"));
}

TEST_F(RequestWindowTest, LostConnectionClosesTheWindowAfterTheRequest) {
    RegisterOptions options;
    // The emulator closes the connection at its second request, part way through the tape.
    options.faults.close_at_request = 2;
    StartConnected(std::move(options));
    bool visible_after_loss = false;
    // Records visibility at the moment the loss is reported; false means the window was already
    // closed by then.
    ui_.on_message = [&](const std::string& text) {
        if (text == kLost) visible_after_loss = form().isVisible();
    };
    RequestNumbers("8", "12");
    EXPECT_NE(std::find(ui_.messages.begin(), ui_.messages.end(), kLost), ui_.messages.end());
    EXPECT_FALSE(visible_after_loss);
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(desktop_->Form4().isVisible());
    TForm3& main = desktop_->Form3();
    // The main window returns to its disconnected state: indicator colour, the connect caption on
    // Button3, and menu item N2 disabled.
    EXPECT_EQ(main.Shape1->BrushColor(), 255);
    EXPECT_EQ(main.Button3->text(), U("Подключить"));
    EXPECT_FALSE(main.N2->menuAction()->isEnabled());
    auto lines = DisplayUtf8();
    ASSERT_GE(lines.size(), 2u);
    // Even after a lost connection the display ends with the second failure line.
    EXPECT_EQ(lines.back(), kFailureLine2);
}

TEST_F(RequestWindowTest, LostConnectionInReturnNumbersClosesTheWindowAfterwards) {
    RegisterOptions options;
    // Here the first request is the one that meets the hang-up.
    options.faults.close_at_request = 1;
    StartConnected(std::move(options));
    form().Button5->click();  // the register hangs up instead of answering
    EXPECT_TRUE(form().isVisible());
    bool visible_at_loss = false;
    ui_.on_message = [&](const std::string& text) {
        if (text == kLost) visible_at_loss = form().isVisible();
    };
    // The loss shows up on one of the following clicks; the bound of five stops the loop if the
    // window never closes.
    for (int i = 0; i < 5 && form().isVisible(); ++i) form().Button5->click();
    EXPECT_NE(std::find(ui_.messages.begin(), ui_.messages.end(), kLost), ui_.messages.end());
    EXPECT_TRUE(visible_at_loss);  // closed only once the handler has returned
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(desktop_->Form3().N2->menuAction()->isEnabled());
    EXPECT_EQ(form().Edit1->text(), U("1"));
}

TEST_F(RequestWindowTest, SavingWithoutExtensionWritesATextFile) {
    StartConnected();
    RequestNumbers("8", "9");
    // A name without an extension: the dialog's default suffix turns it into tape.txt.
    ui_.save_answer = folder_.path() / "tape";
    form().Button3->click();
    ASSERT_EQ(ui_.save_requests.size(), 1u);
    EXPECT_EQ(ui_.save_requests[0].filter, "*.txt");
    EXPECT_EQ(ui_.save_requests[0].initial_name, "*.txt");
    EXPECT_EQ(ui_.save_requests[0].default_suffix, "txt");
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "tape"));
    EXPECT_EQ(ReadFile(folder_.path() / "tape.txt"), JoinLines(Display(), "\r\n"));
    // Trailing blanks and Windows-1251 bytes stay as they are.
    EXPECT_NE(ReadFile(folder_.path() / "tape.txt").find(Display()[0] + "\r\n"), std::string::npos);

    // No answer stands for a cancelled dialog, so nothing may be written.
    ui_.save_answer.reset();
    std::filesystem::remove(folder_.path() / "tape.txt");
    form().Button3->click();
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "tape.txt"));
}

TEST_F(RequestWindowTest, ClosingTheProgressWindowLetsTheRequestRunOn) {
    StartConnected();
    // Closing the progress window at every pump must not stop the request; the display still
    // matches the full render.
    ui_.on_pump = [&] {
        if (desktop_->Form4().isVisible()) desktop_->Form4().close();
    };
    RequestNumbers("8", "12");
    EXPECT_EQ(Display(), RenderedTape(ReadFile(kTape), 2));
    ui_.on_pump = nullptr;
    bool shown_again = false;
    // The next request shows the progress window again although it was closed during the last one.
    ui_.on_pump = [&] { shown_again = shown_again || desktop_->Form4().isVisible(); };
    RequestNumbers("8", "9");
    EXPECT_TRUE(shown_again);
}

TEST_F(RequestWindowTest, MenuOpensTheWindowModallyUntilClosed) {
    StartConnected();
    form().hide();
    TForm3& main = desktop_->Form3();
    bool main_enabled_during_request = true;
    ui_.on_pump = [&] {
        if (desktop_->Form4().isVisible()) main_enabled_during_request = main.isEnabled();
    };
    // N45->trigger runs the window modally and returns only when it closes, so the test's steps
    // are queued to run inside that modal loop.
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(form().isVisible());
        EXPECT_TRUE(form().isModal());
        RequestNumbers("8", "9");
        EXPECT_TRUE(form().isVisible());
        form().Button2->click();
    });
    main.N45->trigger();
    EXPECT_FALSE(form().isVisible());
    // The main window was disabled while the progress window was up, and is enabled again
    // afterwards.
    EXPECT_FALSE(main_enabled_during_request);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(Display().empty());
}

TEST_F(RequestWindowTest, EnterInAnEditPressesTheButtonOfItsGroup) {
    StartConnected();
    // Enter and the keypad's Enter in the number edits: "Получить" by numbers, with its checks.
    form().Edit1->setText(QStringLiteral("0"));
    QTest::keyClick(form().Edit1, Qt::Key_Return);
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"Началный номер должен быть >0!"});
    form().Edit1->setText(QStringLiteral("8"));
    form().Edit2->setText(QStringLiteral("9"));
    QTest::keyClick(form().Edit2, Qt::Key_Enter, Qt::KeypadModifier);
    const std::vector<std::string> docs_8_9 = Display();
    EXPECT_GT(docs_8_9.size(), 20u);
    EXPECT_TRUE(form().isVisible());

    // In the date and time edits: "Получить" by dates; its checks run too, even for an edit that
    // is not filled completely.
    form().Edit4->setText(QStringLiteral("31.12.99"));
    form().Edit5->setText(QStringLiteral("01.01.00"));
    ui_.messages.clear();
    QTest::keyClick(form().Edit5, Qt::Key_Return);
    EXPECT_EQ(ui_.messages,
              std::vector<std::string>{"Конечная дата должна быть не меньше начальной!"});
    form().Edit4->setText(QStringLiteral("30.04.14"));
    form().Edit5->setText(QStringLiteral("05.05.14"));
    form().Edit6->setText(QStringLiteral("14:44"));
    form().Edit7->setText(QStringLiteral("23:59"));
    // Enter in each of these date and time edits starts the by-dates request; ListBox2 is cleared
    // first so each pass starts empty, and ListBox1 must again hold the six lines.
    for (QLineEdit* edit : {form().Edit4, form().Edit6, form().Edit7}) {
        form().ListBox2->Items().Clear();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(form().ListBox1->Items().lines().size(), 6u);  // documents 10 to 12
    }
    // An incomplete time passes the date checks and reaches the failure lines, not a message.
    form().Edit6->setText(QStringLiteral("1"));
    ui_.messages.clear();
    QTest::keyClick(form().Edit6, Qt::Key_Return);
    EXPECT_TRUE(ui_.messages.empty());
    ASSERT_GE(Display().size(), 2u);
    EXPECT_EQ(DisplayUtf8().back(), kFailureLine2);
}

TEST_F(RequestWindowTest, TheMainWindowStaysWhileARequestRuns) {
    StartConnected();
    form().hide();
    TForm3& main = desktop_->Form3();
    main.show();
    bool ended = false;
    main.OnClosed = [&] { ended = true; };
    std::optional<bool> closed_during_request;
    // Tries to close the main window once, while the progress window is up, and keeps close()'s
    // answer.
    ui_.on_pump = [&] {
        if (desktop_->Form4().isVisible() && !closed_during_request) {
            closed_during_request = main.close();
        }
    };
    QTimer::singleShot(0, [this] {
        RequestNumbers("8", "9");
        form().Button2->click();
    });
    main.N45->trigger();
    ASSERT_TRUE(closed_during_request.has_value());
    // close() returned false: the program does not end while a request runs.
    EXPECT_FALSE(*closed_during_request);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(main.isVisible());
    // With the request window closed, "Закрыть" ends the program as usual.
    main.Button1->click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(main.isVisible());
}

// The program's connection, telling the test when the first "B" request goes out.
class WatchedSocket final : public StreamSocket {
  public:
    // Called at most once, just before the first write whose command starts with "B;".
    std::function<void()> OnFirstBlockRequest;

    void Connect(const std::string& host, std::uint16_t port) override {
        socket_.Connect(host, port);
    }
    void Close() override { socket_.Close(); }
    bool IsActive() const override { return socket_.IsActive(); }
    void WriteAll(std::string_view bytes, int timeout_ms) override {
        // The command letters sit after the first four bytes of each write; the flag is set before
        // the callback, so a callback that writes again does not re-enter it.
        if (!block_requested_ && bytes.substr(4, 2) == "B;") {
            block_requested_ = true;
            if (OnFirstBlockRequest) OnFirstBlockRequest();
        }
        socket_.WriteAll(bytes, timeout_ms);
    }
    bool WaitReadable(int timeout_ms) override { return socket_.WaitReadable(timeout_ms); }
    std::size_t ReadSome(char* buffer, std::size_t max, int timeout_ms) override {
        return socket_.ReadSome(buffer, max, timeout_ms);
    }

  private:
    PosixStreamSocket socket_;
    bool block_requested_ = false;
};

// Pumps that find nothing waiting, as on a display where a window just shown is mapped a round
// trip later: the window system's events come only when the program waits for them itself.
class IdlePumpUi final : public testing::RecordingUi {
  public:
    // Counts the pumps and processes nothing, so window-system events arrive only when the program
    // waits for them itself.
    void ProcessMessages() override { ++pumps; }
};

TEST(ProgressWindowTest, TextsAreOnTheScreenBeforeTheFirstRequestGoesOut) {
    testing::EnsureApplication();
    testing::ScopedFolder folder("progress-painted");
    auto server = testing::StartRegister(Tape::FromFile(kTape));
    IdlePumpUi ui;
    auto socket = std::make_unique<WatchedSocket>();
    WatchedSocket& watched = *socket;
    auto desktop = testing::ConnectDesktop(*server, ui, std::move(socket));
    ASSERT_TRUE(desktop->Form3().IsConnected());
    TForm4& progress = desktop->Form4();
    QImage on_screen;
    QImage drawn;
    QString label;
    // Runs inside WriteAll, before the request bytes are sent: the captures show the progress
    // window as it stands when the first block request goes out.
    watched.OnFirstBlockRequest = [&] {
        label = progress.Label1->text();
        // What the window system shows (the offscreen platform's backing store), and the window
        // as it draws itself.
        on_screen = progress.screen()->grabWindow(progress.winId()).toImage();
        drawn = progress.grab().toImage();
    };
    TForm53& form = desktop->Form53();
    form.show();
    form.Edit1->setText(QStringLiteral("8"));
    form.Edit2->setText(QStringLiteral("9"));
    form.Button1->click();
    EXPECT_EQ(label, U("ИДЁТ ЗАГРУЗКА ДАННЫХ...."));
    ASSERT_FALSE(on_screen.isNull());
    // Equal images mean the window system already displays what the window draws, i.e. the texts
    // were painted before the request left.
    EXPECT_EQ(on_screen.convertToFormat(QImage::Format_RGB32),
              drawn.convertToFormat(QImage::Format_RGB32));
    EXPECT_GT(form.ListBox2->Items().lines().size(), 20u);
    // The desktop, holding the connection, is destroyed before the emulator stops.
    desktop.reset();
    server->Stop();
}

}  // namespace
}  // namespace tavrelo
