// Drives the real windows against a running tavrelo-register on the display Qt is given
// (Xvfb, from scripts/screenshots.sh) and saves pictures taken from the display itself: the main
// window, the request window showing rendered documents, the print preview of that text, the
// tape viewer with a saved tape and its tape check, and the archive window (which holds the
// documents of that request and the second sample tape) with its documents and a search.
//
//   app_screenshots PORT OUT_DIR [FIRST LAST]
//
// Run it in a folder holding a Tavrelo.ini (the first-run message box would wait for a click)
// and the sample tapes "tape-8-12.xml" (the viewer shows the name it is given) and
// "tape-20-29.xml", and no archive yet.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/archive_window.h"
#include "app/desktop.h"
#include "app/qt_translation.h"
#include "app/viewer_window.h"
#include "archive/archive_import.h"
#include "common/atomic_file.h"
#include "platform/archive/import_response.h"
#include "platform/qt/qt_ui_services.h"

namespace {

void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool Shoot(QWidget& window, const std::filesystem::path& file) {
    window.raise();
    Settle(500);
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG")) {
        std::fprintf(stderr, "app_screenshots: cannot save %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Shoots the next modal dialog once it has settled, then closes it.
void ShootNextDialog(const std::filesystem::path& file, bool& ok) {
    QTimer::singleShot(0, [file, &ok] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) {
            std::fprintf(stderr, "app_screenshots: no dialog for %s\n", file.c_str());
            ok = false;
            return;
        }
        ok = Shoot(*dialog, file) && ok;
        dialog->close();
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrelo"));
    QApplication::setQuitOnLastWindowClosed(false);
    // A text cursor that does not blink: the same pictures at every run.
    QApplication::setCursorFlashTime(0);
    const std::unique_ptr<QTranslator> qt_russian = tavrelo::LoadQtRussian();
    if (qt_russian) QApplication::installTranslator(qt_russian.get());
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: app_screenshots PORT OUT_DIR [FIRST LAST]\n");
        return 2;
    }
    const auto port = static_cast<std::uint16_t>(std::stoi(argv[1]));
    const std::filesystem::path out = argv[2];
    const QString first = QString::fromLatin1(argc == 5 ? argv[3] : "8");
    const QString last = QString::fromLatin1(argc == 5 ? argv[4] : "12");

    tavrelo::QtUiServices ui;
    tavrelo::DesktopSettings settings;
    settings.register_ports = {port, port};
    tavrelo::Desktop desktop(ui, settings);
    tavrelo::TForm3& main = desktop.Form3();
    main.show();
    main.activateWindow();
    Settle(2000);  // the first activation blocks for one second and reads Tavrelo.ini
    main.Button3->click();
    Settle(500);
    if (!main.IsConnected()) {
        std::fprintf(stderr, "app_screenshots: not connected to port %u\n", port);
        return 1;
    }
    bool ok = Shoot(main, out / "screenshot-main.png");

    tavrelo::TForm53& request = desktop.Form53();
    request.show();
    Settle(300);
    // The period of the sample tape instead of today's.
    request.Edit4->setText(QStringLiteral("30.04.14"));
    request.Edit6->setText(QStringLiteral("00:00"));
    request.Edit5->setText(QStringLiteral("05.05.14"));
    request.Edit7->setText(QStringLiteral("23:59"));
    request.Edit1->setText(first);
    request.Edit2->setText(last);
    request.Button1->click();
    Settle(500);
    ok = Shoot(request, out / "screenshot-request.png") && ok;
    ShootNextDialog(out / "screenshot-preview.png", ok);
    request.ListBox2->PreviewAction->trigger();
    request.close();

    tavrelo::ViewerWindow viewer(ui);
    if (!viewer.OpenFile("tape-8-12.xml")) return 1;
    viewer.show();
    ok = Shoot(viewer, out / "screenshot-viewer.png") && ok;
    viewer.Audit();
    ok = Shoot(*viewer.AuditWindow(), out / "screenshot-audit.png") && ok;
    viewer.close();

    // The archive holds the documents just requested; the second sample tape is imported as the
    // window's "Импорт файлов..." imports it.
    {
        const auto archive =
            tavrelo::archive::OpenArchive(main.ArchiveTarget(), tavrelo::archive::OpenMode::kWrite);
        tavrelo::archive::Arrival arrival{"import", "tape-20-29.xml", {}};
        tavrelo::archive::StoreSummary summary;
        tavrelo::archive::ImportResponse(*archive, arrival, tavrelo::ReadFile("tape-20-29.xml"),
                                         summary);
    }
    main.N47->trigger();
    tavrelo::ArchiveWindow& archive = *desktop.Archive();
    archive.resize(1100, 720);
    archive.FirstEdit->setText(QStringLiteral("20"));
    archive.LastEdit->setText(QStringLiteral("29"));
    archive.ShowNumbersButton->click();
    ok = Shoot(archive, out / "screenshot-archive.png") && ok;
    archive.SearchEdit->setText(QString::fromUtf8("молоко"));
    archive.SearchButton->click();
    archive.ResultsView->setCurrentIndex(archive.ResultsView->model()->index(0, 0));
    archive.ShowFound(0);
    ok = Shoot(archive, out / "screenshot-archive-search.png") && ok;
    archive.close();
    main.close();
    return ok ? 0 : 1;
}
