#pragma once

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/desktop_settings.h"
#include "app/indicator_shape.h"
#include "app/radio_group.h"
#include "app/viewer_window.h"
#include "link/stream_socket.h"
#include "platform/qt/ui_services.h"

namespace tavrelo {

class TForm5;

// The main window: the register's address and identifier, connecting, the menu that opens the
// request window, and the configuration file "Tavrelo.ini" in the start folder.
class TForm3 : public QMainWindow {
  public:
    // Connects over `socket`, the one the socket holder holds.
    TForm3(UiServices& ui, const DesktopSettings& settings, StreamSocket& socket);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    RadioGroup* RadioGroup2;
    QLineEdit* Edit2;
    RadioGroup* RadioGroup1;
    IndicatorShape* Shape1;
    QPushButton* Button3;
    QPushButton* Button1;
    QStatusBar* StatusBar1;
    QMenuBar* MainMenu1;
    QMenu* N2;
    QAction* N45;
    QAction* N5;
    QAction* N46;  // "Открыть файл ленты...": the viewer, with or without a connection

    std::string VersionText;  // Windows-1251
    std::filesystem::path StartFolder;
    std::filesystem::path IniFileName;
    bool IniLoaded = false;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void Button1Click();
    void Button3Click();
    void N5Click();
    void N45Click();
    void N46Click();
    void RadioGroup1Click();
    void RadioGroup2Click();

    // Indicator, Button3 caption and the menu "КЛЭФ", always changed together.
    void SetConnectionState(bool connected);
    bool IsConnected() const { return Shape1->BrushColor() != kColorRed; }

    // The exchange lost the connection: tell the operator and show the whole not-connected
    // state.
    void ConnectionLost(const std::string& message);

    // The register's port for the selected protocol item.
    std::uint16_t RegisterPort() const;

    // Whether a connect is waiting for the register's answer.
    bool HandshakeRunning() const { return handshake_running_; }

    // The viewer of saved tapes, made at its first use; null before.
    ViewerWindow* Viewer() { return viewer_.get(); }

    // The Wait window a connect shows its countdown in; it is made after this window, so
    // Desktop hands it over. Closing the main window ends a wait that is running.
    void SetWaitWindow(TForm5& wait) { wait_ = &wait; }

    // The windows the menu opens, modally; Desktop connects them.
    std::function<void()> OnShowAbout;  // "О программе..."
    std::function<void()> OnShowRequestWindow;  // "Вывод документов в электронном виде"

    // Told once the window has closed, its configuration is written and a connect that was
    // waiting for the register has returned; the program ends here.
    std::function<void()> OnClosed;

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QString Title() const;
    void LoadConfiguration();
    void Connect();
    void Disconnect();
    // Tells OnClosed when the window closed while a connect was waiting.
    void EndIfClosedDuringHandshake();

    UiServices& ui_;
    DesktopSettings settings_;
    StreamSocket& socket_;
    TForm5* wait_ = nullptr;
    bool activating_ = false;
    bool handshake_running_ = false;
    bool closed_during_handshake_ = false;
    std::unique_ptr<ViewerWindow> viewer_;

  public:
    QAction* N47;  // "Архив...": the archive window, with or without a connection
    void N47Click();
    std::function<void()> OnShowArchive;

    // Told whenever the connection state changes (SetConnectionState), with the new state.
    std::function<void(bool connected)> OnConnectionChanged;

    // Section Archive of Tavrelo.ini, read with the two entries above at the first activation:
    // `Path`, an SQLite file (relative to StartFolder) or a postgresql:// URI, Windows-1251 as
    // the file holds it; `Enabled`, whether every complete retrieval is stored in the archive
    // (any value but 0). Written only when the operator changes them, at once; closing the
    // window writes the two entries above alone, as it always has.
    static constexpr char kDefaultArchivePath[] = "tavrelo-archive.sqlite";
    std::string ArchivePath = kDefaultArchivePath;
    bool ArchiveEnabled = true;

    // The archive as OpenArchive takes it: a URI as it stands, a file's path (UTF-8) with a
    // relative one taken from StartFolder.
    std::string ArchiveTarget() const;
    // Change a value and write it to Tavrelo.ini; a file that cannot be written is reported.
    // An empty path stands for the default.
    void SetArchivePath(const std::string& path);
    void SetArchiveEnabled(bool enabled);

  private:
    void WriteArchiveEntry(const char* key, const std::string& value);
};

}  // namespace tavrelo
