/*
 * Tests for the main window and its sibling windows as built by Desktop, with RecordingUi
 * recording messages and blocking waits instead of showing them. Each test runs in its own
 * ScopedFolder named after the test. There the main window creates, reads or rewrites Tavrelo.ini
 * on activation and on close. The tests cover hidden start-up windows and their captions, the
 * first-run configuration, disabling controls while blocked, and keeping foreign content and name
 * case in the file. They also cover one-time loading, the modal About window, centring, Qt's
 * Russian translation and errors escaping a handler.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>

#include "app/desktop.h"
#include "app/qt_translation.h"
#include "app/unhandled_error.h"
#include "common/atomic_file.h"
#include "common/errors.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using namespace std::chrono_literals;
using testing::EnsureApplication;
using testing::RecordingUi;
using testing::ScopedFolder;
using testing::U;

class MainWindowTest : public ::testing::Test {
  protected:
    // The folder is named after the current test. EnsureApplication runs in the body, so a
    // QApplication exists before any test builds a Desktop.
    MainWindowTest() : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        EnsureApplication();
    }
    // The main window takes the test's folder as its start folder (see StartFolder below), so its
    // configuration is expected here.
    std::filesystem::path Ini() const { return folder_.path() / "Tavrelo.ini"; }

    ScopedFolder folder_;
    RecordingUi ui_;
};

TEST_F(MainWindowTest, StartUpCreatesAllWindowsHidden) {
    Desktop desktop(ui_);
    // All six windows exist once Desktop is constructed, and none of them is visible until it is
    // shown.
    for (QWidget* w :
         std::initializer_list<QWidget*>{&desktop.Form3(), &desktop.Form54(), &desktop.Form53(),
                                         &desktop.Form1(), &desktop.Form5(), &desktop.Form4()}) {
        EXPECT_FALSE(w->isVisible());
    }
    TForm3& main = desktop.Form3();
    EXPECT_EQ(main.windowTitle(), U("Соединение с РРО вер. 1.27T. от 01.09.2017"));
    EXPECT_EQ(desktop.Form54().Label3->text(), U("вер. 1.27T. от 01.09.2017"));
    EXPECT_EQ(desktop.Form54().windowTitle(), U("О программе Чтение чеков и Z-отчетов Orvel"));
    EXPECT_EQ(desktop.Form54().Label1->text(), U("ПО Чтение чеков и Z-отчетов ("));
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(MainWindowTest, ControlsStartNotConnected) {
    Desktop desktop(ui_);
    TForm3& main = desktop.Form3();
    EXPECT_EQ(main.centralWidget()->size(), QSize(541, 280));
    EXPECT_EQ(main.GroupBox1->title(), U("Подключение к  сокету TCP/IP"));
    EXPECT_EQ(main.Label1->text(), U("IP адрес:"));
    EXPECT_EQ(main.RadioGroup2->title(), U("Призн. исп."));
    EXPECT_EQ(main.RadioGroup2->Item(0)->text(), U("ID_DEV"));
    EXPECT_EQ(main.RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(main.RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(main.RadioGroup1->Item(1)->text(), U("Vortan"));
    EXPECT_TRUE(main.RadioGroup1->isHidden());
    EXPECT_EQ(main.Shape1->BrushColor(), 255);
    EXPECT_EQ(main.Shape1->size(), QSize(65, 20));
    EXPECT_EQ(main.Button3->text(), U("Подключить"));
    EXPECT_TRUE(main.Button3->isEnabled());
    EXPECT_EQ(main.Button1->text(), U("Закрыть"));
    EXPECT_EQ(main.N2->title(), U("КЛЭФ"));
    EXPECT_FALSE(main.N2->menuAction()->isEnabled());
    EXPECT_EQ(main.N45->text(), U("Вывод документов в электронном виде"));
    EXPECT_EQ(main.N5->text(), U("О программе..."));
    EXPECT_TRUE(main.StatusBar1->currentMessage().isEmpty());
}

TEST_F(MainWindowTest, FirstRunCreatesTheConfiguration) {
    Desktop desktop(ui_);
    TForm3& main = desktop.Form3();
    // On the first activation without a file, one message appears and a default file with CRLF
    // lines and an empty ID is written and loaded. The program then blocks once for 1000 ms, after
    // which Close and About are enabled again.
    main.FormActivate();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Файл Tavrelo.ini отсутствует.\n Создание файла!");
    EXPECT_EQ(ReadFile(Ini()), "[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nID=\r\n");
    EXPECT_EQ(main.Edit1->text(), U("127.0.0.1"));
    EXPECT_EQ(main.Edit2->text(), U(""));
    EXPECT_EQ(main.StartFolder, folder_.path());
    EXPECT_EQ(main.IniFileName, Ini());
    EXPECT_TRUE(main.IniLoaded);
    ASSERT_EQ(ui_.blocks.size(), 1u);
    EXPECT_EQ(ui_.blocks[0], 1000ms);
    EXPECT_TRUE(main.Button1->isEnabled());
    EXPECT_TRUE(main.N5->isEnabled());
}

TEST_F(MainWindowTest, ActivationDisablesCloseAndAboutWhileBlocked) {
    WriteFileAtomically(Ini(), "[Connection]\r\nIPAddres=10.1.1.1\r\n");
    // Block is overridden to sample the Close button and the About item at the moment of blocking:
    // both are disabled then, and Close is enabled again once FormActivate returns.
    struct Probe : RecordingUi {
        TForm3* main = nullptr;
        bool close_enabled = true, about_enabled = true;
        void Block(std::chrono::milliseconds d) override {
            close_enabled = main->Button1->isEnabled();
            about_enabled = main->N5->isEnabled();
            RecordingUi::Block(d);
        }
    };
    Probe probe;
    Desktop probed(probe);
    probe.main = &probed.Form3();
    probed.Form3().FormActivate();
    EXPECT_FALSE(probe.close_enabled);
    EXPECT_FALSE(probe.about_enabled);
    EXPECT_TRUE(probed.Form3().Button1->isEnabled());
    EXPECT_EQ(probed.Form3().Edit1->text(), U("10.1.1.1"));
    EXPECT_TRUE(probe.messages.empty());
}

TEST_F(MainWindowTest, LongAddressSurvivesARestart) {
    // The file holds a comment, another section and lower-case section and key names. Reading
    // matches names without case, and closing without edits leaves the file byte for byte as it
    // was.
    WriteFileAtomically(Ini(),
                        "; kept\r\n[Other]\r\nA=1\r\n[connection]\r\nipaddres=192.168.100.100\r\n"
                        "[Property]\r\nID=12345\r\n");
    {
        Desktop desktop(ui_);
        desktop.Form3().FormActivate();
        EXPECT_EQ(desktop.Form3().Edit1->text(), U("192.168.100.100"));
        EXPECT_EQ(desktop.Form3().Edit2->text(), U("12345"));
        desktop.Form3().close();
    }
    EXPECT_EQ(ReadFile(Ini()),
              "; kept\r\n[Other]\r\nA=1\r\n[connection]\r\nipaddres=192.168.100.100\r\n"
              "[Property]\r\nID=12345\r\n");
    Desktop again(ui_);
    again.Form3().FormActivate();
    EXPECT_EQ(again.Form3().Edit1->text(), U("192.168.100.100"));
    EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(MainWindowTest, CloseStoresWhatTheEditsHold) {
    Desktop desktop(ui_);
    TForm3& main = desktop.Form3();
    bool closed = false;
    main.OnClosed = [&] { closed = true; };
    main.FormActivate();
    main.Edit1->setText(QString());
    main.Edit2->setText(U("Каса-1234567890123"));
    std::filesystem::remove(Ini());  // removed meanwhile: the write creates it again
    main.Button1Click();
    EXPECT_TRUE(closed);
    // The ID is written in Windows-1251, and an empty address is written as an empty value.
    EXPECT_EQ(ReadFile(Ini()), "[Connection]\r\nIPAddres=\r\n[Property]\r\nID=" +
                                   Utf8ToCp1251("Каса-1234567890123") + "\r\n");
}

TEST_F(MainWindowTest, ReactivationOnlyBlocksAgain) {
    Desktop desktop(ui_);
    TForm3& main = desktop.Form3();
    main.FormActivate();
    WriteFileAtomically(Ini(), "[Connection]\r\nIPAddres=9.9.9.9\r\n");
    main.FormActivate();
    EXPECT_EQ(main.Edit1->text(), U("127.0.0.1"));
    EXPECT_EQ(main.windowTitle(), U("Соединение с РРО вер. 1.27T. от 01.09.2017"));
    EXPECT_EQ(ui_.blocks.size(), 2u);
    EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(MainWindowTest, ShownWindowActivatesOnceForTheMissingFile) {
    Desktop desktop(ui_);
    TForm3& main = desktop.Form3();
    main.show();
    main.activateWindow();
    // Showing and activating the window lets the window system trigger activation. The direct
    // FormActivate that follows must not report the missing file a second time.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    main.FormActivate();
    EXPECT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(main.Edit1->text(), U("127.0.0.1"));
    main.hide();
}

TEST_F(MainWindowTest, AboutOpensModallyAndCloses) {
    Desktop desktop(ui_);
    TForm54& about = desktop.Form54();
    EXPECT_EQ(about.size(), QSize(385, 145));
    bool was_shown = false;
    // A zero-delay timer runs inside the modal event loop that the About item starts. It sees the
    // dialog visible and modal, then clicks its button, without which trigger would not return.
    QTimer::singleShot(0, [&] {
        was_shown = about.isVisible() && about.isModal();
        about.Button1->click();
    });
    desktop.Form3().N5->trigger();
    EXPECT_TRUE(was_shown);
    EXPECT_FALSE(about.isVisible());
}

TEST_F(MainWindowTest, WindowsStandCentredOnTheScreenWithTheirRealSize) {
    Desktop desktop(ui_);
    const struct {
        QWidget* window;
        const char* name;
    } cases[] = {{&desktop.Form3(), "main"},
                 {&desktop.Form54(), "About"},
                 {&desktop.Form53(), "request"},
                 {&desktop.Form5(), "Wait"},
                 {&desktop.Form4(), "progress"}};
    for (const auto& c : cases) {
        c.window->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const QRect area = c.window->screen()->availableGeometry();
        const QPoint screen = area.center();
        const QRect frame = c.window->frameGeometry();
        c.window->hide();
        // The window system moves a window larger than the screen as it sees fit (the offscreen
        // platform's screen is 800 pixels wide, narrower than the request window).
        if (frame.width() > area.width() || frame.height() > area.height()) continue;
        // A tolerance of 1 allows for halving odd sizes: a 541-pixel-wide frame has its centre at
        // 270 or 271.
        EXPECT_LE((frame.center() - screen).manhattanLength(), 1)
            << c.name << " at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
            << frame.height();
    }
    // The main window's own size, not the size of a window not yet laid out.
    EXPECT_EQ(desktop.Form3().width(), 541);
}

TEST_F(MainWindowTest, QtsOwnDialogsSpeakRussianWhereTheTranslationIsInstalled) {
    const QString file =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFileInfo::exists(file)) GTEST_SKIP() << "no " << file.toStdString();
    // LoadQtRussian gives null when it cannot load the translation; the skip above has already
    // ruled out a missing file.
    const std::unique_ptr<QTranslator> russian = LoadQtRussian();
    ASSERT_NE(russian, nullptr);
    QCoreApplication::installTranslator(russian.get());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), U("Сохранить как"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"),
              U("Просмотр печати"));
    QCoreApplication::removeTranslator(russian.get());
}

TEST_F(MainWindowTest, ErrorsEscapingAHandlerAreShownAndTheProgramGoesOn) {
    // RunHandler catches what escapes the handler and returns. A library error shows its text,
    // while a thrown int shows an empty message.
    RunHandler(ui_, [] { throw ConversionError("'12a' is not an integer"); });
    RunHandler(ui_, [] { throw 42; });
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[0], "'12a' is not an integer");
    EXPECT_EQ(ui_.messages[1], "");
}

}  // namespace
}  // namespace tavrelo
