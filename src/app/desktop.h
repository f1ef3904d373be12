#pragma once

#include <memory>

#include "app/about_window.h"
#include "app/archive_overview.h"
#include "app/archive_window.h"
#include "app/desktop_settings.h"
#include "app/main_window.h"
#include "app/progress_window.h"
#include "app/request_window.h"
#include "app/socket_holder.h"
#include "app/wait_window.h"
#include "platform/qt/ui_services.h"
#include "platform/xml/parse_response.h"

namespace tavrelo {

// All windows of the program, created in the order their constructors rely on: the main window
// first (the About window copies its version text), then About, request, socket holder, Wait
// and progress. Each window is given what it works with; the reactions that cross windows (the
// menu opening a window, a lost connection) are connected here and nowhere else. None is shown
// here; start-up shows the main window.
class Desktop {
  public:
    // Without a socket of its own, the program talks over a POSIX TCP socket.
    explicit Desktop(UiServices& ui, DesktopSettings settings = {},
                     std::unique_ptr<StreamSocket> socket = nullptr);
    ~Desktop();

    // Start-up: shows the main window and runs the message loop until the program ends, which
    // closing the main window does (after a handshake that was waiting has returned). Returns
    // the loop's exit code.
    int Run();

    TForm3& Form3() { return *form3_; }
    TForm54& Form54() { return *form54_; }
    TForm53& Form53() { return *form53_; }
    TForm1& Form1() { return *form1_; }
    TForm5& Form5() { return *form5_; }
    TForm4& Form4() { return *form4_; }

    // The archive window, made when "Архив..." is first chosen; null before.
    ArchiveWindow* Archive() { return archive_window_.get(); }

  private:
    void ConnectWindows();
    void ShowArchiveWindow();
    // Stores a complete retrieval of the request window in the archive, when Tavrelo.ini says
    // so; the one message when that fails.
    void ArchiveRetrieval(const std::string& xml);
    // "Синхронизировать" of the archive window, over the main window's connection.
    void SyncArchive();
    // The "Обзор" tab of the archive window, shown again for the chosen register and period
    // when it is the tab in view: reading a long period takes seconds, which the other tabs
    // need not wait for.
    void UpdateOverview();
    // The register's address as the archive records it, "host:port".
    std::string RegisterAddress() const;

    DesktopSettings settings_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm54> form54_;
    std::unique_ptr<TForm53> form53_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm4> form4_;
    UiServices& ui_;
    XmlResponseReader overview_reader_;  // outlives the overview tab, which reads with it
    std::unique_ptr<ArchiveWindow> archive_window_;
    ArchiveOverview* overview_ = nullptr;  // in the archive window's "Обзор" tab
    bool overview_current_ = false;        // it shows the chosen register and period
};

}  // namespace tavrelo
