/*
 * Tests the register connect and disconnect flow of Desktop against a local HandshakePeer: the
 * identification bytes sent, the message shown on each failure, the countdown in the Form5 wait
 * window, aborting it, closing the main window mid-wait, disconnecting and losing the link. Start
 * builds a Desktop with short timeouts aimed at the peer's port and installs a pump hook. Whenever
 * the UI pumps while Form5 is visible, that hook records Form5's Label2 text in countdown_.
 * Several tests replace the hook to act when a given label appears.
 */
#include <gtest/gtest.h>

#include <QTimer>

#include "app/desktop.h"
#include "common/atomic_file.h"
#include "handshake_peer.h"
#include "support/gui_test_support.h"

namespace tavrelo {
namespace {

using testing::EnsureApplication;
using testing::HandshakePeer;
using testing::RecordingUi;
using testing::ScopedFolder;
using testing::U;

// Expected when nothing listens on the port.
constexpr char kUnreachable[] = "Сервер не отвечает, проверьте IP адрес";
// Expected when the peer answers with anything but ready, or stays silent through every pass.
constexpr char kNotReady[] =
    "Сервер не отвечает, проверьте настройки РРО (IP адрес или удаленный доступ)";

class ConnectTest : public ::testing::Test {
  protected:
    ConnectTest() : folder_("connect") { EnsureApplication(); }

    // Waits of milliseconds instead of one second; the pass and wait counts stay. A register
    // that answers gets 240 of them, enough for its thread on a busy machine; the tests of a
    // silent one shorten them to one millisecond.
    std::unique_ptr<Desktop> Start(std::uint16_t port, int wait_ms = 20) {
        DesktopSettings settings;
        settings.handshake.wait_ms = wait_ms;
        settings.handshake.stream_timeout_ms = 2000;
        settings.exchange.stream_timeout_ms = 2000;
        settings.exchange.wait_timeout_ms = 200;
        // Both entries name the peer's port, so whichever one the connect uses reaches it.
        settings.register_ports = {port, port};
        auto desktop = std::make_unique<Desktop>(ui_, settings);
        desktop->Form3().FormActivate();
        desktop->Form3().Edit1->setText(QStringLiteral("127.0.0.1"));
        // Clears messages raised while building the Desktop, so the size checks in the tests count
        // only messages from their own actions.
        ui_.messages.clear();
        // The hook keeps a raw pointer to the Desktop, so it must not run after the returned
        // unique_ptr destroys it.
        ui_.on_pump = [this, d = desktop.get()] {
            if (d->Form5().isVisible())
                countdown_.push_back(d->Form5().Label2->text().toStdString());
        };
        return desktop;
    }

    // Checks the three parts of the not-connected state together: the indicator brush, the Button3
    // caption and the N2 menu entry.
    void ExpectNotConnected(TForm3& main) {
        EXPECT_EQ(main.Shape1->BrushColor(), 255);
        EXPECT_EQ(main.Button3->text(), U("Подключить"));
        EXPECT_FALSE(main.N2->menuAction()->isEnabled());
    }

    ScopedFolder folder_;
    RecordingUi ui_;
    std::vector<std::string> countdown_;
};

TEST_F(ConnectTest, ReadyConnectsWithTheFirstNineBytesOfTheIdentifier) {
    HandshakePeer peer({});
    auto desktop = Start(peer.port());
    TForm3& main = desktop->Form3();
    // Twelve characters are entered, but the peer receives only the first nine.
    main.Edit2->setText(QStringLiteral("ABCDEFGHIJKL"));
    main.Button3->click();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(main.Shape1->BrushColor(), 65280);
    EXPECT_EQ(main.Button3->text(), U("Отключить"));
    EXPECT_TRUE(main.N2->menuAction()->isEnabled());
    EXPECT_FALSE(desktop->Form5().isVisible());
    EXPECT_EQ(peer.identification(), "ABCDEFGHI");
}

TEST_F(ConnectTest, ShortIdentifierIsPaddedWithZeroBytes) {
    HandshakePeer peer({});
    auto desktop = Start(peer.port());
    desktop->Form3().Edit2->setText(QStringLiteral("12345"));
    desktop->Form3().Button3Click();
    // 5 characters plus 4 zero bytes make 9. The length argument keeps the embedded zeros, where a
    // C-string constructor would stop at the first one.
    EXPECT_EQ(peer.identification(), std::string("12345\0\0\0\0", 9));
}

TEST_F(ConnectTest, NobodyListeningGivesTheAddressMessage) {
    // The peer is destroyed at the end of the block, so its port is free and nothing listens there
    // when the connect runs.
    std::uint16_t port;
    {
        HandshakePeer closed({});
        port = closed.port();
    }
    auto desktop = Start(port);
    desktop->Form3().Button3Click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], kUnreachable);
    ExpectNotConnected(desktop->Form3());
    EXPECT_FALSE(desktop->Form5().isVisible());
}

TEST_F(ConnectTest, AnythingButReadyGivesTheSettingsMessage) {
    // Even this reply is not accepted as ready.
    HandshakePeer peer({.reply = "Ready\r\n"});
    auto desktop = Start(peer.port());
    desktop->Form3().Button3Click();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], kNotReady);
    ExpectNotConnected(desktop->Form3());
}

TEST_F(ConnectTest, CountdownRunsFourPassesWithoutAReply) {
    HandshakePeer peer({.silent = true});
    // A 1 ms wait lets all 244 waits of the four passes finish quickly.
    auto desktop = Start(peer.port(), 1);
    desktop->Form3().Button3Click();
    // Each pass shows 61 labels, counting from 59 down to -1, so 4 × 61 + 1 = 245. Index 1 is "3 :
    // 59", index 61 is "3 : -1", and index 62 starts the next pass at "2 : 59".
    ASSERT_EQ(countdown_.size(), 4u * 61u + 1u);  // the first pump shows the empty label
    EXPECT_EQ(countdown_[0], "");
    EXPECT_EQ(countdown_[1], "3 : 59");
    EXPECT_EQ(countdown_[60], "3 : 0");
    EXPECT_EQ(countdown_[61], "3 : -1");
    EXPECT_EQ(countdown_[62], "2 : 59");
    EXPECT_EQ(countdown_.back(), "0 : -1");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], kNotReady);
    EXPECT_FALSE(desktop->Form5().isVisible());
}

TEST_F(ConnectTest, ReadyInTheSecondPassConnects) {
    // The held peer answers only after Release.
    HandshakePeer peer({.hold = true});
    auto desktop = Start(peer.port(), 20);
    // Releasing at "3 : -1", the last label of the first pass, makes the reply arrive during the
    // second pass.
    ui_.on_pump = [&, d = desktop.get()] {
        if (!d->Form5().isVisible()) return;
        countdown_.push_back(d->Form5().Label2->text().toStdString());
        if (countdown_.back() == "3 : -1") peer.Release();
    };
    desktop->Form3().Button3Click();
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_EQ(desktop->Form3().Shape1->BrushColor(), 65280);
    ASSERT_GE(countdown_.size(), 62u);
    EXPECT_EQ(countdown_[60], "3 : 0");
    EXPECT_EQ(countdown_[61], "3 : -1");
}

TEST_F(ConnectTest, AbortEndsTheWaitAndASecondConnectCannotStart) {
    HandshakePeer peer({.silent = true});
    auto desktop = Start(peer.port(), 1);
    TForm3& main = desktop->Form3();
    ui_.on_pump = [&, d = desktop.get()] {
        if (!d->Form5().isVisible()) return;
        countdown_.push_back(d->Form5().Label2->text().toStdString());
        // "3 : 58" is index 2, the second label of the first pass.
        if (countdown_.back() == "3 : 58") {
            EXPECT_TRUE(main.HandshakeRunning());
            // The click goes through Qt while the first handshake is still running.
            main.Button3->click();  // ignored while the first connect waits
            EXPECT_EQ(d->Form5().Button1->text(), U("Прервать"));
            d->Form5().Button1->click();
        }
    };
    main.Button3->click();
    EXPECT_EQ(countdown_.back(), "3 : 58");
    // A nested connect would have ended with a message of its own.
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], kNotReady);
    // The abort flag is cleared again once the wait has ended.
    EXPECT_FALSE(desktop->Form5().WaitAborted);
    EXPECT_FALSE(desktop->Form5().isVisible());
    EXPECT_FALSE(main.HandshakeRunning());
    ExpectNotConnected(main);
}

TEST_F(ConnectTest, ClosingTheMainWindowDuringTheCountdownEndsTheProgram) {
    HandshakePeer peer({.silent = true});
    auto desktop = Start(peer.port(), 1);
    TForm3& main = desktop->Form3();
    main.Edit2->setText(QStringLiteral("42"));
    ui_.on_pump = [&, d = desktop.get()] {
        if (!d->Form5().isVisible()) return;
        countdown_.push_back(d->Form5().Label2->text().toStdString());
        if (countdown_.back() == "3 : 58") main.Button1->click();
    };
    // The click is queued so it runs inside the event loop started by Run, rather than before it.
    QTimer::singleShot(0, main.Button3, &QPushButton::click);
    // Ends the loop with another code if the program does not end by itself.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    EXPECT_EQ(desktop->Run(), 0);
    // The wait ended at once, and no message stands alone without the main window.
    EXPECT_EQ(countdown_.back(), "3 : 58");
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(desktop->Form5().isVisible());
    EXPECT_FALSE(main.HandshakeRunning());
    // The file written on close keeps the address and the identifier entered in this test.
    EXPECT_EQ(ReadFile(folder_.path() / "Tavrelo.ini"),
              "[Connection]\r\nIPAddres=127.0.0.1\r\n[Property]\r\nID=42\r\n");
}

TEST_F(ConnectTest, WaitWindowClosesWhenTheProgramClosesIt) {
    // The operator has no close box on it; the program closing its windows is not refused.
    auto desktop = Start(1);
    TForm5& wait = desktop->Form5();
    wait.show();
    EXPECT_TRUE(wait.close());
    EXPECT_FALSE(wait.isVisible());
}

TEST_F(ConnectTest, DisconnectClosesTheConnection) {
    HandshakePeer peer({});
    auto desktop = Start(peer.port());
    desktop->Form3().Button3Click();
    ASSERT_EQ(desktop->Form3().Shape1->BrushColor(), 65280);
    desktop->Form3().Button3Click();
    ExpectNotConnected(desktop->Form3());
    // Confirms that the peer saw the client close its side.
    EXPECT_TRUE(peer.WaitClientClosed());
    EXPECT_FALSE(desktop->Form1().ClientSocket1().IsActive());
}

TEST_F(ConnectTest, LostConnectionSetsTheWholeNotConnectedState) {
    HandshakePeer peer({.reset_after = true});
    auto desktop = Start(peer.port());
    desktop->Form3().Button3Click();
    ASSERT_EQ(desktop->Form3().Shape1->BrushColor(), 65280);
    // Every exchange from now on meets the reset connection.
    int result = 0;
    // Exchanges repeat, at most 20 times, until the lost connection produces its message, because
    // the reset may not show on the first exchange.
    for (int i = 0; i < 20 && ui_.messages.empty(); ++i) {
        result = desktop->Form1().exchange().RequestNumberRange("01;02;17;00;00;15;03;17;09;05;");
    }
    // Stays -1 from the exchange that met the reset connection.
    EXPECT_EQ(result, -1);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], "Ошибка! Потеряно соединение TCP/IP!");
    ExpectNotConnected(desktop->Form3());
}

}  // namespace
}  // namespace tavrelo
