// The archive window's overview tab for scripts/screenshots.sh: a generated archive of three
// months (overview_screenshot.h), March shown by day with the documents of 15 March listed, saved
// as OUT_DIR/screenshot-overview.png from what the tab paints.
//
//   app_overview_screenshot OUT_DIR
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/archive_overview.h"
#include "app/qt_translation.h"
#include "overview_screenshot.h"
#include "platform/archive/open_archive.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/xml/parse_response.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavrelo"));
    const std::unique_ptr<QTranslator> qt_russian = tavrelo::LoadQtRussian();
    if (qt_russian) QApplication::installTranslator(qt_russian.get());
    if (argc != 2) {
        std::fprintf(stderr, "usage: app_overview_screenshot OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // The folder name carries the process id, so runs in parallel never share an archive.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tavrelo-overview-shot-" + std::to_string(::getpid()));
    int status = 0;
    {
        const std::string fn = tavrelo::screenshots::MakeScreenshotArchive(folder);
        const auto archive = tavrelo::archive::OpenArchive((folder / "archive.sqlite").string(),
                                                           tavrelo::archive::OpenMode::kRead);
        tavrelo::QtUiServices ui;
        tavrelo::XmlResponseReader reader;
        tavrelo::ArchiveOverview overview(ui, reader);
        overview.setWindowTitle(QString::fromUtf8("Обзор"));
        overview.resize(1200, 760);
        overview.show();
        overview.Show(*archive, fn, tavrelo::screenshots::ScreenshotPeriod());
        // Day stops at the first bar dated 15 March or later, or at the last bar if none is. With
        // one bar per day from 1 March, day ends at 14.
        int day = 0;
        while (day + 1 < static_cast<int>(overview.Bars().size()) &&
               overview.Bars()[static_cast<std::size_t>(day)].date < 20170315) {
            ++day;
        }
        overview.ShowBarDocuments(day);
        // The layouts settle over a few rounds of posted events.
        for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
        const std::filesystem::path file = out / "screenshot-overview.png";
        // The path is printed on success; a failed save gives exit status 1.
        if (overview.grab().save(QString::fromStdString(file.string()), "PNG")) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "app_overview_screenshot: cannot save %s\n", file.c_str());
            status = 1;
        }
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing, so the exit status reflects
    // only the save.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
